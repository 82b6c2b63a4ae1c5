// The network event manager: the descriptors watched for readiness.
#pragma once

void NetManager_setup(void);
void NetManager_teardown(void);
