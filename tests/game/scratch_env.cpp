/*
 * Registers the scratch directory environment with GoogleTest before the tests run.
 */
#include "tests/ui/tempdir.h"

static testing::Environment* const scratchDirectory =
    testing::AddGlobalTestEnvironment(new ScratchDirectoryEnvironment);
