// Start-up reads the configuration files into the resource index through
// this source.
#pragma once

void InstallResourceConfigSource(void);
