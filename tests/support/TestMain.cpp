// The main of the test programs on the embedded ERP database. A test program owns its process,
// as the host does: it registers the embedded driver before any test opens a database.
#include "erpdb/engine/EmbeddedDriver.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    norva::erpdb::registerEmbeddedDriver();
    return RUN_ALL_TESTS();
}
