// The written lines of the NUVARI phrase table: the neutral captains' chat
// and their war with the HOLLEK over the QUARREX, the allies' talk about
// the joint mission and at the homeworld, and their farewell after the
// victory.
#pragma once

// The text of phrase `phrase` (1-based) of "comm.nuvari.dialogue", or
// nullptr when the table has no such phrase.
const char* NuvariLine(int phrase);
