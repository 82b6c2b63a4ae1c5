// The species modules' init functions, by SHIP code.
#pragma once

// Declares an init function for each species filled in the SHIP code table; each returns a
// ShipDescriptor pointer, for which the forward declaration is enough.
struct ShipDescriptor;

ShipDescriptor* Tessarine_init(void);
ShipDescriptor* Quendel_init(void);
ShipDescriptor* Temurak_init(void);
ShipDescriptor* Bortaxi_init(void);
ShipDescriptor* Vyllix_init(void);
ShipDescriptor* Harnask_init(void);
ShipDescriptor* Earthling_init(void);
ShipDescriptor* Gostrane_init(void);
ShipDescriptor* Sorvane_init(void);
ShipDescriptor* Kliptak_init(void);
ShipDescriptor* Wezzet_init(void);
ShipDescriptor* Plim_init(void);
ShipDescriptor* Valdecor_init(void);
