#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "DeviceFixture.h"
#include "app/AppPaths.h"
#include "device/MoveJournal.h"
#include "device/StagedTestWriter.h"

// Tests of the device windows around the move journal: each begins and ends
// with no case tree and no journal, set aside or not, and nothing left on
// the program's disk thread.
class JournalTest : public DeviceDialogTest {
protected:
    void SetUp() override
    {
        DeviceDialogTest::SetUp();
        Clear();
    }
    void TearDown() override
    {
        FinishProgramStagedWrites();
        Clear();
        DeviceDialogTest::TearDown();
    }
    static void Clear()
    {
        QDir(CaseRootPath()).removeRecursively();
        QFile::remove(MoveJournalPath());
        for (const QString& journal : SetAsideJournalPaths())
            QFile::remove(journal);
        QDir(Outside()).removeRecursively();
    }
    // A folder beside the data folder.
    static QString Outside() { return QFileInfo(GetAppPath()).path() + "/outside"; }

    // Plugs a device that stores no test.
    spirosim::SimSpirometer& PlugEmptyDevice()
    {
        PlugOnDevice(spirosim::kSimOnDeviceMx35r).store({}, spirosim::SimOnDeviceSpirometer::Numbering::AsGiven);
        return onDevice->device();
    }
};
