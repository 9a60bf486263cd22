#pragma once
// What the tests of the chart viewer share: the main window with its GUI application and viewer
// (offscreen, dialog service scripted), the selections that open data files in it and its grid's
// channel rows.

#include "support/Shots.h"
#include "support/EventLoop.h"

#include "app/uGUIApplication.h"
#include "app/uMain.h"
#include "app/datafiles/uSelectedFiles.h"
#include "app/viewer/uViewViewer.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quvtest {

// A file of the selection with these channels (no unit given).
inline std::unique_ptr<quv::TSelectedFileData> viewerSelection(const QString& path, const QStringList& channels)
{
    auto item = std::make_unique<quv::TSelectedFileData>(path);
    for (const QString& name : channels) {
        auto record = std::make_unique<quv::TQuvZipFileChannelInfoRecord>();
        record->Name = name;
        item->FChannelInfoList.push_back(std::move(record));
    }
    return item;
}

// The main window sized for the viewer, in the screenshots' language when they are taken.
class ViewerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!quvtest::shotFolder().isEmpty())
            quv::SetLanguage(quvtest::shotLanguage());
        main = std::make_unique<quv::TMainForm>();
        main->setGUIApplication(quv::TBaseGUIApplication::create<quv::TGUIApplication>(*main));
        viewer = main->GUIApp()->ViewerView();
        main->resize(1500, 900);
    }
    void TearDown() override
    {
        viewer->WaitForLoaders();
        main.reset();
    }

    QString file(const QString& name) const { return dir.filePath(name); }

    // Opens the files and waits until every load has ended.
    void open(const quv::TSelectedFiles& files, bool ranged = false)
    {
        viewer->InitializeFileView(files, ranged);
        ASSERT_TRUE(spinUntil([&] { return viewer->ActiveFileLoadSessionID() == -1 && viewer->FileLoadSessions().empty(); }));
    }

    // The grid's channel rows (their name cells), group by group.
    std::vector<QStandardItem*> channelRows() const
    {
        std::vector<QStandardItem*> rows;
        QStandardItemModel* m = viewer->qgTableSeries();
        for (int g = 0; g < m->rowCount(); ++g)
            for (int r = 0; r < m->item(g, quv::TViewViewer::tcChannelID)->rowCount(); ++r)
                rows.push_back(m->item(g, quv::TViewViewer::tcChannelID)->child(r, quv::TViewViewer::tcChannelName));
        return rows;
    }
    // The cell of that column in a channel row.
    QStandardItem* cell(QStandardItem* row, int column) const { return row->parent()->child(row->row(), column); }

    QTemporaryDir dir;
    quv::TScopedScriptedQuvDlg boxes;
    std::unique_ptr<quv::TMainForm> main;
    quv::TViewViewer* viewer = nullptr;
};

} // namespace quvtest
