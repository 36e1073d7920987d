// The hot-key interface's signal and the null backend live with the header.
#include "platform/globalhotkeys.h"
