// Setting up and tearing down the space of a battle or of hyperspace flight.
#pragma once

int InitSpace(void);
void UninitSpace(void);
