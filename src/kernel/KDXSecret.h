#pragma once

// Secrets of project files (passwords, keys, session identifiers) are stored protected for the
// current user. A clear value of an older file is read as it is, and written protected on the
// next save; a value protected for another user reads as empty.

#include "UserSecret.h"

// A member table entry for a secret kept in clear in the field F<name>, stored under <name>.
#define KDX_SECRET(name)                                                                           \
  OV_PROP_WITH(                                                                                    \
      name, [](const OvSelf& self) { return UserSecret().Protect(self.F##name); },                 \
      [](OvSelf& self, const QString& stored) { self.F##name = UserSecret().Unprotect(stored); })
