// The species modules' init functions, by SHIP code.
#pragma once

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
ShipDescriptor* Dravvi_init(void);
ShipDescriptor* Rindak_init(void);
ShipDescriptor* Omberlux_init(void);
ShipDescriptor* Kessik_init(void);
ShipDescriptor* Nuvari_init(void);
ShipDescriptor* Lyssane_init(void);
ShipDescriptor* Brogmash_init(void);
ShipDescriptor* Zibbit_init(void);
ShipDescriptor* Xandrel_init(void);
ShipDescriptor* Hollek_init(void);
ShipDescriptor* Ganz_init(void);
ShipDescriptor* Corvath_init(void);
ShipDescriptor* Fenlimbop_init(void);
ShipDescriptor* Flagship_init(void);
ShipDescriptor* XandrelProbe_init(void);
