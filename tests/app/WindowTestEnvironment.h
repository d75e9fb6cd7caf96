// Moved to tests/support; kept so that older includes still build.
#pragma once

#include "support/WindowTestEnvironment.h"
