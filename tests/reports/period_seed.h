// Log rows for the period reports' tests.
#pragma once

#include "support/log_rows.h"

namespace korva::test {}  // namespace korva::test
