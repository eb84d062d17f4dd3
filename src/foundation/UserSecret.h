#pragma once

#include "ovSecret.h"

// The secret service of the current user, made on first use: the desktop keyring is asked
// first, else the key file lives in the user's configuration folder ("~/.config/Corvex").
TSecret& UserSecret();
