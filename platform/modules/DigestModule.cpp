// The digest module's side: SHA-256 through libcrypto, as one table.
#include "platform/digest/Sha256.h"
#include "platform/modules/ModuleTables.h"

extern "C" const platform::DigestModule kestrinDigestModule = {
    platform::sha256,
};
