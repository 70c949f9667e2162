#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "app/AppPaths.h"

// Tests hand empty folders to the code under test (a live view, an id or a
// date that names no folder). Were a folder and a name joined without the
// check for an empty folder, what they write would land at the file-system
// root: then the run fails before any test starts.
class EmptyFolderGuard : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (PathBelow(QString(), QStringLiteral("fvc/pre/result.ini")).isEmpty())
            return;
        std::fputs("An empty folder joins to a path at the file-system root: no test runs.\n", stderr);
        std::exit(EXIT_FAILURE);
    }
};
