// The species modules' init functions, by SHIP code.
#pragma once

struct ShipDescriptor;

ShipDescriptor* Tessarine_init(void);
ShipDescriptor* Quendel_init(void);
