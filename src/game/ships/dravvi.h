// What tests and the engine may see of the Dravvi module beyond its init.
#pragma once

// How many Dravvi ships hold the shared Kessik voice bank.
int DravviKessikBankUsers(void);
