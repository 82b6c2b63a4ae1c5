// The GANZ and NORK talk in words: what each phrase of the table says, the
// captain's lines among them, without the name of the one who speaks.
#pragma once

// The words of phrase n (counted from 1), or nullptr for a number the
// table does not hold.
const char* GanzLine(int n);
