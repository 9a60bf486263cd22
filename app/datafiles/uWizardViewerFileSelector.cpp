/*
 * Builds a tab for each file of the caller's selection, runs the wizard modally and, when it is
 * applied, prunes the channels and passes the files on through OpenInViewer. ShowModal keeps the
 * address of the selection and ApplyWizzard works on it through that pointer, so the selection
 * must outlive the modal run.
 */
#include "app/datafiles/uWizardViewerFileSelector.h"

#include "app/datafiles/uFrameDataFileTimeSelector.h"
#include "app/uGUIApplication.h"
#include "app/datafiles/uSelectedFiles.h"
#include "app/viewer/uViewViewer.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ucFiles.h"

#include <QPushButton>
#include <QTabWidget>

namespace quv {

TWizardViewerFileSelector::TWizardViewerFileSelector(QWidget* AOwner, TBaseController* InController)
    : TBaseWizard(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardViewerFileSelector"));
    lgRoot = new QTabWidget(this);
    lgRoot->setObjectName(QStringLiteral("lgRoot"));
    addPage(lgRoot);
    resize(820, 560);
    // The application and its view are looked up when the handler runs, not here; if either is
    // absent the call does nothing.
    OpenInViewer = [](TSelectedFiles& files, bool withRange) {
        TGUIApplication* app = QuvGUIApplication();
        if (app && app->ViewerView())
            app->ViewerView()->InitializeFileView(files, withRange);
    };
}

void TWizardViewerFileSelector::loadLanguageRes()
{
    TBaseWizard::loadLanguageRes();
    setWindowTitle(LoadLangText(ltSelectTimeRange));
    setPageHeader(0, LoadLangText(ltSelectTimeRange), LoadLangText(ltTheSelectedFileContainsToo));
}

int TWizardViewerFileSelector::ShowModal(TSelectedFiles& aSelectedFiles)
{
    FSelectedFiles = &aSelectedFiles;
    // Without a settings object the limit falls back to 5,000,000 values per channel.
    const std::int64_t limit = AppSettings ? AppSettings->ShowDataFileRangeSelectionForCount() : 5'000'000;
    for (int i = 0; i < aSelectedFiles.Count(); ++i) {
        TSelectedFileData* file = aSelectedFiles.Item(i);
        auto* frame = new TFrameDataFileTimeSelector(lgRoot, file);
        FFrames.push_back(frame);
        const int tab = lgRoot->addTab(frame, ExtractFileName(file->FileName));
        bool large = false;
        for (const auto& c : file->FChannelInfoList)
            large = large || c->ValueCount > limit;
        // The comparison is strict: with a limit of 5,000,000, a file whose largest channel holds
        // exactly that many keeps its tab hidden.
        lgRoot->setTabVisible(tab, large);
    }
    return ShowModalGeneric();
}

int TWizardViewerFileSelector::ApplyWizzard()
{
    TBaseWizard::ApplyWizzard();
    if (!FSelectedFiles)
        return wrKeptInMemory;
    for (int i = 0; i < FSelectedFiles->Count(); ++i) {
        // This refers to the file's own list, so erasing changes the caller's selection. Going
        // from the last index down keeps the indices still to visit valid: with counts 5, 0, 0 the
        // entries 2 and 1 are erased and 0 stays.
        auto& channels = FSelectedFiles->Item(i)->FChannelInfoList;
        // A channel whose estimate is still being computed keeps its count and stays.
        for (size_t k = channels.size(); k-- > 0;)
            if (channels[k]->ValueCount <= 0)
                channels.erase(channels.begin() + static_cast<std::ptrdiff_t>(k));
    }
    if (OpenInViewer)
        OpenInViewer(*FSelectedFiles, true);
    return wrKeptInMemory;
}

} // namespace quv
