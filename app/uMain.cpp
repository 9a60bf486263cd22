/*
 * Builds and runs the main window: ribbon and view area are page 0 of a stack, the application
 * menu is page 1, and the menu's four pages are made only when first needed. The constructor
 * creates the settings before anything that reads them; the destructor writes the configuration,
 * frees the views and then the settings. In between, setGUIApplication hands over the views,
 * setAppSizeAndPosition and prepareFirstShow ready the window, and the first showEvent opens the
 * database of the data files view and fetches the notice. Free helpers find and start external
 * tools, describe the time zone and the monitors, and draw small icons.
 */
#include "app/uMain.h"

#include "app/uGUIApplication.h"
#include "gui/uRibbon.h"
#include "app/uSplashScreen.h"
#include "app/datafiles/uViewDataFiles.h"
#include "app/viewer/uViewViewer.h"
#include "app/welcome/uViewWelcome.h"
#include "app/ucLayoutControl.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileIconProvider>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>

#include <algorithm>

namespace quv {

namespace {

// The look of the window: a light ribbon with the program's blue, a blue application menu.
const char* const kShellStyle = R"(
#mainRoot, #pnlMain, #BackstageView, #backstageContent, #backstageContent QScrollArea > QWidget > QWidget { background: #ffffff; }
#dxRibbon { background: #ffffff; }
#ribbonTabs::pane { border: none; border-top: 1px solid #d5d9de; border-bottom: 1px solid #d5d9de; }
#ribbonTabs QTabBar::tab { padding: 7px 18px; margin-left: 4px; background: transparent; border: none; color: #1f2937; }
#ribbonTabs QTabBar::tab:selected { border-bottom: 3px solid #2b579a; color: #2b579a; font-weight: 600; }
#ribbonAppButton { background: #2b579a; color: #ffffff; border: none; padding: 7px 20px; font-weight: 600; }
#ribbonAppButton:hover { background: #224a85; }
#rbnTabMain { background: #f7f8fa; }
QFrame#ribbonGroup { border: none; border-right: 1px solid #dfe3e8; }
#ribbonGroupCaption { color: #6b7280; font-size: 8pt; }
#ribbonGroup QToolButton { border: 1px solid transparent; border-radius: 4px; padding: 2px 4px; color: #1f2937; }
#ribbonGroup QToolButton:hover { background: #e8eef8; border-color: #c7d6ee; }
#ribbonGroup QToolButton:checked { background: #dbe6f7; border-color: #a9c1ea; }
#ribbonGroup QToolButton:disabled { color: #a0a6ae; }
#backstageSide { background: #2b579a; }
#backstagePages { background: transparent; color: #ffffff; font-size: 11pt; outline: none; }
#backstagePages::item, #backstagePages::item:!selected { padding: 10px 22px; border: none; }
#backstagePages::item:selected { background: #1e3f73; color: #ffffff; }
#backstagePages::item:hover:!selected { background: #3a67ad; }
#backstageBack { color: #ffffff; background: transparent; border: none; font-size: 18pt; padding: 2px 18px 8px 18px; }
#backstageBack:hover { color: #dbe6f7; }
QStatusBar { background: #f3f4f6; border-top: 1px solid #d5d9de; color: #374151; }
)";

// Values of the maker, kept in one place.
const char* const kIntroductionVideoUrl = "https://www.example.com/quvora/getting-started";

// Paints the flag in code at 24 by 16 pixels. Only German has a branch of its own; every other
// language gets the second flag.
QIcon flagIcon(int language)
{
    QPixmap pixmap(24, 16);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    if (language == langGerman) {
        // The stripes are 6 pixels high but start 5 apart, each covering the last row of the one
        // above: rows 0 to 4 stay black, 5 to 9 red, and 10 to 15 gold, which fills all 16 rows.
        p.fillRect(0, 0, 24, 6, QColor(0, 0, 0));
        p.fillRect(0, 5, 24, 6, QColor(0xdd, 0x00, 0x00));
        p.fillRect(0, 10, 24, 6, QColor(0xff, 0xce, 0x00));
    } else {
        // The painting order makes the flag: white diagonals on blue, a white cross 6 pixels wide,
        // then a red one 4 wide on top. The red bar takes columns 10 to 13 of the white 9 to 14,
        // so one white pixel remains on either side.
        p.fillRect(0, 0, 24, 16, QColor(0x01, 0x21, 0x69));
        p.setPen(QPen(Qt::white, 4));
        p.drawLine(0, 0, 24, 16);
        p.drawLine(24, 0, 0, 16);
        p.fillRect(9, 0, 6, 16, Qt::white);
        p.fillRect(0, 5, 24, 6, Qt::white);
        p.fillRect(10, 0, 4, 16, QColor(0xc8, 0x10, 0x2e));
        p.fillRect(0, 6, 24, 4, QColor(0xc8, 0x10, 0x2e));
    }
    p.setPen(QColor(0xb0, 0xb0, 0xb0));
    // An outlined rectangle reaches one pixel past its width and height, so 23 and 15 put the
    // border on the last column and row of the picture.
    p.drawRect(0, 0, 23, 15);
    return QIcon(pixmap);
}

QIcon playIcon()
{
    QPixmap pixmap(96, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2b, 0x57, 0x9a));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(0, 0, 96, 64, 12, 12);
    p.setBrush(Qt::white);
    const QPointF triangle[] = {{38, 18}, {38, 46}, {62, 32}};
    p.drawPolygon(triangle, 3);
    return QIcon(pixmap);
}

// Renders into an image that is dropped on return: only the side effects of painting count, and
// the widget need not be visible for it.
void drawUnseen(QWidget& widget)
{
    QImage scratch(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&scratch);
}

// The sign is taken first and the digits come from the absolute value, as dividing a negative
// number would put a minus into the fields. For -12600 the hours are 3, the minutes 210 % 60 = 30
// and the seconds 0, which gives "-03:30:00". Zero gets a plus.
QString signedSpan(int seconds)
{
    const QChar sign = seconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int s = std::abs(seconds);
    return QStringLiteral("%1%2:%3:%4")
        .arg(sign)
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

bool isToolFile(const QFileInfo& info)
{
    if (!info.isFile())
        return false;
    // A file with the exe suffix counts even without the execute permission; any other file needs
    // it.
    return info.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0 || info.isExecutable();
}

// The rows of the language table the language choice offers, in order.
std::vector<int> offeredLanguages()
{
    // Row numbers are collected, not positions, because a skipped development row shifts the two
    // apart: with row 0 skipped, the first entry of the choice stands for row 1.
    std::vector<int> rows;
    for (int row = 0; row < LanguageCount; ++row)
        if (!GetLanguageInfo(row).DevOnly)
            rows.push_back(row);
    return rows;
}

// The row the choice selects: the stored language, or the first row offered when it is not
// among them (the development language).
int chosenLanguage(const std::vector<int>& offered)
{
    // The list must not be empty, as its first entry is the fallback. The result is always a
    // member of the list, which lets FillLanguageCombo find it among its entries.
    const int stored = ClampLanguage(RegistryConfig.iRegLanguage);
    return std::find(offered.begin(), offered.end(), stored) != offered.end() ? stored : offered.front();
}

QString pageTitleStyle()
{
    return QStringLiteral("font-size: 20pt; font-weight: 300; color: #1f2937;");
}

QLabel* pageTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(pageTitleStyle());
    return label;
}

// The socket that stands for the program-wide registered message; in the user's own runtime
// folder, so other users can neither see nor reach it.
QString registeredMessageSocket()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder the bare name is used, which leaves the location to QLocalServer.
    if (folder.isEmpty())
        return QString::fromLatin1(kQuvoraMessageName);
    return folder + QLatin1Char('/') + QString::fromLatin1(kQuvoraMessageName);
}

} // namespace

// ---- free functions ----

std::vector<TExternalToolItem> ScanExternalTools(const QString& folder)
{
    // The tools directly in the folder come first, under the general caption; each direct
    // subfolder then gives a category of its own name, and deeper levels are not searched. Both
    // steps sort by name. A file "Flash/prog.v2.exe" is listed as "prog.v2" in category "Flash",
    // since only the last suffix is cut off.
    std::vector<TExternalToolItem> tools;
    const QDir dir(folder);
    const auto addFrom = [&tools](const QDir& d, const QString& category) {
        for (const QFileInfo& info : d.entryInfoList(QDir::Files, QDir::Name))
            if (isToolFile(info))
                tools.push_back({info.absoluteFilePath(), info.completeBaseName(), category});
    };
    addFrom(dir, LoadLangText(ltGeneral));
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        addFrom(QDir(sub.absoluteFilePath()), sub.fileName());
    return tools;
}

// Starts the tool detached, so it keeps running when this program ends, with its own folder as
// working directory. True means only that the process was started, not that the tool did its work.
// Both failures are reported to the user here, so a caller need not do it again.
bool LaunchExternalTool(const QString& path, const QStringList& parameters)
{
    if (!QFileInfo(path).isFile()) {
        QuvDlg().ShowErrMsg(QStringLiteral("The specified application could not be found at the provided path:\n%1").arg(path),
                            QStringLiteral("Application Not Found"));
        return false;
    }
    // An argument list, no shell: the parameters reach the tool exactly as given.
    if (!QProcess::startDetached(path, parameters, QFileInfo(path).absolutePath())) {
        QuvDlg().ShowErrMsg(QStringLiteral("The application failed to launch due to a system-level error."),
                            QStringLiteral("Execution Failed"));
        return false;
    }
    return true;
}

// The same moment decides between the summer and the standard name and gives the offset, so the
// two agree. An offset of 7200 seconds appears as "(+02:00:00)" after the name.
QString TimeZoneText(const QDateTime& now)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QTimeZone::TimeType type = zone.isDaylightTime(now) ? QTimeZone::DaylightTime : QTimeZone::StandardTime;
    return zone.displayName(type, QTimeZone::LongName) + QStringLiteral(" (") + signedSpan(zone.offsetFromUtc(now))
        + QStringLiteral(")");
}

// The limit is inclusive: a screen 1920 wide opens maximised, one 2560 wide does not.
bool OpensMaximised(int primaryScreenWidth)
{
    return primaryScreenWidth <= 1920;
}

// Runs the steps in a fixed order, each in its own guard, so a failing one is logged and the next
// still runs. The settings go last so that they still exist while the views are freed. Nothing may
// escape from here, as the window's destructor calls it and an exception leaving a destructor ends
// the program. An empty step is skipped.
void RunShutdown(const TShutdownSteps& steps)
{
    const auto guarded = [](const std::function<void()>& step, const char* what) {
        if (!step)
            return;
        try {
            step();
        } catch (const std::exception& error) {
            qWarning().noquote() << "Shutdown:" << what << "failed:" << error.what();
        } catch (...) {
            qWarning().noquote() << "Shutdown:" << what << "failed";
        }
    };
    guarded(steps.writeRegistryConfig, "writing the configuration");
    guarded(steps.freeGUIApplication, "freeing the views");
    guarded(steps.freeAppSettings, "writing the settings");
}

// Collects resolution, primary flag and geometry of every screen. The resolution is rounded to a
// whole number, so tiny fractions do not make the same set of monitors look different.
QString CurrentMonitorSignature()
{
    std::vector<TMonitorInfo> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens())
        monitors.push_back({qRound(screen->logicalDotsPerInch()), screen == primary, screen->geometry()});
    return MonitorSignature(monitors);
}

// ---- TMainForm ----

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    // The sheet picks widgets by object name, so a name set below, such as pnlMain or
    // backstageBack, has to stay equal to its selector or the widget loses its look.
    setStyleSheet(QString::fromLatin1(kShellStyle));

    // FormCreate: the settings read the settings file; the placement comes from this window.
    TSettingsHost host;
    host.monitorSignature = [] { return CurrentMonitorSignature(); };
    // This callback keeps a pointer to the window, so the settings object must not outlive it. The
    // destructor resets the settings in its body, while the window can still be asked for its
    // placement.
    host.currentPlacement = [this] { return currentPlacement(); };
    AppSettings = TBaseApplicationSettings::create<TApplicationSettings>(QString(), std::move(host));

    FRoot = new QStackedWidget(this);
    FRoot->setObjectName(QStringLiteral("mainRoot"));
    auto* normal = new QWidget(FRoot);
    // In the stack before it is filled: becoming the current page then lays out nothing yet.
    FRoot->addWidget(normal);
    auto* column = new QVBoxLayout(normal);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The ribbon must exist before the next line puts it into the column.
    buildRibbon();
    column->addWidget(dxRibbon);
    pnlMain = new QWidget(normal);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    column->addWidget(pnlMain, 1);
    // Adds the menu as the second page of the stack; openBackstage, closeBackstage and
    // isBackstageOpen rely on index 1 for it and 0 for the normal page.
    buildBackstage();
    setCentralWidget(FRoot);

    statusBar()->setObjectName(QStringLiteral("MainStatusBar"));
    statusBar()->setSizeGripEnabled(true);
    statusBar()->showMessage(LoadLangText(ltCurrentlySelectedLogger));

    // AfterConstruction.
    setWindowTitle(AppSettings->generateApplicationTitle());
    // Worked out on another thread so that start-up does not wait for it; buildSettingsPage
    // collects the result. A future from std::async waits in its destructor, so the thread is
    // finished before the window is gone even if the menu was never opened.
    FTimeZoneText = std::async(std::launch::async, [now = QDateTime::currentDateTime()] { return TimeZoneText(now); });
    // The menu page does not exist yet, so this only fills the list; buildBackstagePages shows it
    // later.
    FillExternalToolsList(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tools")));
    applyLocaliser(chosenLanguage(offeredLanguages()));
    listenForRegisteredMessage();
    resize(1280, 800);
}

TMainForm::~TMainForm()
{
    TShutdownSteps steps;
    steps.writeRegistryConfig = [] { WriteRegistryConfig(); };
    // The views are freed here in the destructor body, before the base class deletes the child
    // widgets.
    steps.freeGUIApplication = [this] { FGUIApplication.reset(); };
    steps.freeAppSettings = [] { AppSettings.reset(); };
    RunShutdown(steps);
    // Removed from the application before the member that owns it is destroyed.
    if (cxLocalizer1)
        QCoreApplication::removeTranslator(cxLocalizer1.get());
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Resize events can arrive before setGUIApplication has run, when nothing can show the status
    // yet.
    if (!FGUIApplication)
        return;
    const QRect outer = frameGeometry();
    // The size includes the window frame. The translated text serves as a printf format, so in
    // every language it must hold exactly two integer placeholders, width first.
    FGUIApplication->showStatus(
        1, QString::asprintf(LoadLangText(ltOuterWindowSize).toUtf8().constData(), outer.width(), outer.height()));
}

QStatusBar* TMainForm::StatusBar()
{
    return statusBar();
}

// Takes ownership; a manager set earlier is freed by the assignment.
void TMainForm::setGUIApplication(std::unique_ptr<TGUIApplication> app)
{
    FGUIApplication = std::move(app);
}

void TMainForm::buildRibbon()
{
    dxRibbon = new TRibbonBar(this);
    dxRibbon->setMainTabCaption(LoadLangText(ltToolbar));
    QToolButton* menu = dxRibbon->applicationButton();
    menu->setText(LoadLangText(ltMenu));
    QObject::connect(menu, &QToolButton::clicked, this, [this] { openBackstage(bsTabApplicationSettings); });
}

// Builds only the frame of the menu: the side list and an empty stack for the pages. The contents
// wait for buildBackstagePages, which keeps their cost out of the start-up.
void TMainForm::buildBackstage()
{
    auto* backstage = new QWidget(FRoot);
    backstage->setObjectName(QStringLiteral("BackstageView"));
    auto* row = new QHBoxLayout(backstage);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* side = new QWidget(backstage);
    side->setObjectName(QStringLiteral("backstageSide"));
    side->setFixedWidth(220);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 12, 0, 12);
    auto* back = new QToolButton(side);
    back->setObjectName(QStringLiteral("backstageBack"));
    back->setText(QStringLiteral("\u2190"));
    back->setToolTip(LoadLangText(ltToolbar));
    QObject::connect(back, &QToolButton::clicked, this, [this] { closeBackstage(); });
    sideColumn->addWidget(back, 0, Qt::AlignLeft);
    backstagePages = new QListWidget(side);
    backstagePages->setObjectName(QStringLiteral("backstagePages"));
    backstagePages->setFrameShape(QFrame::NoFrame);
    // The row number is used directly as page index, so this order has to match the order in which
    // buildBackstagePages adds the pages and the bsTab constants used to open one.
    for (const TLangRes* caption : {&ltSettings_435, &ltHelp_436, &ltExternalTools, &ltNotice})
        backstagePages->addItem(LoadLangText(*caption));
    sideColumn->addWidget(backstagePages, 1);
    row->addWidget(side);

    FBackstagePages = new QStackedWidget(backstage);
    FBackstagePages->setObjectName(QStringLiteral("backstageContent"));
    row->addWidget(FBackstagePages, 1);
    // While the stack is still empty, a row change moves nothing; buildBackstagePages therefore
    // sets the current page itself once it has added them.
    QObject::connect(backstagePages, &QListWidget::currentRowChanged, FBackstagePages, &QStackedWidget::setCurrentIndex);
    backstagePages->setCurrentRow(bsTabApplicationSettings);
    FRoot->addWidget(backstage);
}

// Fills the menu once; a page count above zero marks it as done. Everything that needs a widget of
// a page calls this first, so the order of the callers does not matter.
void TMainForm::buildBackstagePages()
{
    if (FBackstagePages->count() > 0)
        return;
    const auto scrolled = [this](QWidget* page) {
        auto* area = new QScrollArea(FBackstagePages);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(page);
        return area;
    };
    FBackstagePages->addWidget(scrolled(buildSettingsPage()));
    FBackstagePages->addWidget(scrolled(buildHelpPage()));
    FBackstagePages->addWidget(scrolled(buildToolsPage()));
    FBackstagePages->addWidget(scrolled(buildNoticePage()));
    FBackstagePages->setCurrentIndex(backstagePages->currentRow());
    // Has to follow the adding of the pages: FillLanguageCombo goes through icbAppLang, which
    // calls this method again, and only the page count makes that inner call return at once.
    FillLanguageCombo();
    showExternalTools();
    // Covers a menu built after the first show. If it was built before, FNotice is still empty
    // here and showEvent appends the text, so the notice appears once either way.
    if (!FNotice.isEmpty())
        FImportantMessages->appendPlainText(FNotice);
}

// Builds the pages on demand, so the result is not null even if the menu was never opened. The two
// accessors below work the same way.
QComboBox* TMainForm::icbAppLang()
{
    buildBackstagePages();
    return FAppLang;
}

QTreeWidget* TMainForm::lvExternalTools()
{
    buildBackstagePages();
    return FExternalToolsView;
}

QPlainTextEdit* TMainForm::memImportantMessages()
{
    buildBackstagePages();
    return FImportantMessages;
}

QWidget* TMainForm::buildSettingsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("bsTabApplicationSettings"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(12);
    column->addWidget(pageTitle(LoadLangText(ltSettings_435), page));

    auto* pnlBackstageAppSettings = new QWidget(page);
    pnlBackstageAppSettings->setObjectName(QStringLiteral("pnlBackstageAppSettings"));
    auto* settingsColumn = new QVBoxLayout(pnlBackstageAppSettings);
    settingsColumn->setContentsMargins(0, 0, 0, 0);
    generateSettingsGUI(*AppSettings, pnlBackstageAppSettings);
    column->addWidget(pnlBackstageAppSettings, 0, Qt::AlignLeft);

    auto* chbOptions = new QGroupBox(LoadLangText(ltLanguageAndTimeZone), page);
    chbOptions->setObjectName(QStringLiteral("chbOptions"));
    chbOptions->setFixedWidth(520);
    auto* grid = new QGridLayout(chbOptions);
    grid->addWidget(new QLabel(LoadLangText(ltApplicationLanguage), chbOptions), 0, 0);
    FAppLang = new QComboBox(chbOptions);
    FAppLang->setObjectName(QStringLiteral("icbAppLang"));
    grid->addWidget(FAppLang, 0, 1);
    auto* restart = new QLabel(QStringLiteral("* ") + LoadLangText(ltAppliedAfterRestart), chbOptions);
    restart->setObjectName(QStringLiteral("lblAsterixAppRestart"));
    restart->setStyleSheet(QStringLiteral("color: #6b7280;"));
    grid->addWidget(restart, 1, 1);
    grid->addWidget(new QLabel(LoadLangText(ltTimeZone), chbOptions), 2, 0);
    // Waits for the thread started in the constructor if it is not finished. The result can be
    // taken only once, which holds because the pages are built only once.
    lblUsersTimeZoneValue = new QLabel(FTimeZoneText.get(), chbOptions);
    lblUsersTimeZoneValue->setObjectName(QStringLiteral("lblUsersTimeZoneValue"));
    grid->addWidget(lblUsersTimeZoneValue, 2, 1);
    grid->setColumnStretch(1, 1);
    column->addWidget(chbOptions, 0, Qt::AlignLeft);
    column->addStretch(1);

    // The activated signal comes only from a choice by the user, so FillLanguageCombo can set the
    // current entry without storing anything. The entry's data holds the table row, which may
    // differ from its index. The running program keeps its language, as the note beside the choice
    // says.
    QObject::connect(FAppLang, &QComboBox::activated, this, [this](int index) {
        RegistryConfig.iRegLanguage = FAppLang->itemData(index).toInt();
        WriteInstallState(false, true);
    });
    return page;
}

QWidget* TMainForm::buildHelpPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("bsTabFAQ"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(12);
    column->addWidget(pageTitle(LoadLangText(ltHelp_436), page));

    auto* videoTitle = new QLabel(LoadLangText(ltGettingStartedWithTheSoftware), page);
    videoTitle->setObjectName(QStringLiteral("lblHelpFirstStepTitle"));
    videoTitle->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(videoTitle);
    auto* video = new QToolButton(page);
    video->setObjectName(QStringLiteral("cxImage1"));
    video->setIcon(playIcon());
    video->setIconSize(QSize(96, 64));
    video->setAutoRaise(true);
    video->setCursor(Qt::PointingHandCursor);
    QObject::connect(video, &QToolButton::clicked, this,
                     [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kIntroductionVideoUrl))); });
    column->addWidget(video, 0, Qt::AlignLeft);

    auto* feedbackTitle = new QLabel(LoadLangText(ltWeWelcomeYourFeedback), page);
    feedbackTitle->setObjectName(QStringLiteral("lblHelpFeedbackTitle"));
    feedbackTitle->setStyleSheet(QStringLiteral("font-weight: 600; margin-top: 16px;"));
    column->addWidget(feedbackTitle);
    const QString mail = LoadLangText(ltContactMail);
    auto* feedback = new QLabel(page);
    feedback->setObjectName(QStringLiteral("lblHelpFeedback"));
    feedback->setTextFormat(Qt::RichText);
    feedback->setWordWrap(true);
    feedback->setOpenExternalLinks(true);
    // The label shows rich text, so the plain texts are escaped. Both values go into one arg call,
    // which replaces the placeholders in a single pass: a plus sign in the address is encoded as
    // "%2B", and with two chained calls its "%2" would be taken for the second placeholder.
    feedback->setText(LoadLangText(ltForFeedbackQuestionsOrSuggestions).toHtmlEscaped()
                      + QStringLiteral("<br><a href=\"mailto:%1\" style=\"color:#1d4ed8; font-weight:bold;\">%2</a>")
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(mail, "@.")), mail.toHtmlEscaped()));
    feedback->setMaximumWidth(640);
    column->addWidget(feedback);
    column->addStretch(1);
    return page;
}

QWidget* TMainForm::buildToolsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("bsTabExternalTools"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(12);
    column->addWidget(pageTitle(LoadLangText(ltExternalTools), page));
    auto* below = new QLabel(LoadLangText(ltExternalToolsAreListedBelow), page);
    below->setObjectName(QStringLiteral("lblExternalToolsBellow"));
    column->addWidget(below);
    FExternalToolsView = new QTreeWidget(page);
    FExternalToolsView->setObjectName(QStringLiteral("lvExternalTools"));
    FExternalToolsView->setHeaderHidden(true);
    FExternalToolsView->setIconSize(QSize(32, 32));
    FExternalToolsView->setRootIsDecorated(false);
    // Category rows carry no path, so a double click on one starts nothing.
    QObject::connect(FExternalToolsView, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* item, int) {
        const QString path = item ? item->data(0, Qt::UserRole).toString() : QString();
        if (!path.isEmpty())
            LaunchExternalTool(path, {});
    });
    column->addWidget(FExternalToolsView, 1);
    return page;
}

QWidget* TMainForm::buildNoticePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("bsTabImportantMessage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 24, 32, 24);
    column->addWidget(pageTitle(LoadLangText(ltNotice), page));
    FImportantMessages = new QPlainTextEdit(page);
    FImportantMessages->setObjectName(QStringLiteral("memImportantMessages"));
    FImportantMessages->setReadOnly(true);
    column->addWidget(FImportantMessages, 1);
    return page;
}

// Each entry stores its table row as data, and the selection goes by that data, because the rows
// left out make entry index and row differ.
void TMainForm::FillLanguageCombo()
{
    QComboBox* choice = icbAppLang();
    choice->clear();
    const std::vector<int> offered = offeredLanguages();
    for (const int row : offered)
        choice->addItem(flagIcon(row), LoadLangText(GetLanguageInfo(row).CaptionRes), row);
    choice->setCurrentIndex(choice->findData(chosenLanguage(offered)));
}

// A missing folder leaves the present list as it is. The view is refreshed only if its page has
// been built; otherwise buildBackstagePages shows the list later.
void TMainForm::FillExternalToolsList(const QString& folder)
{
    if (!QDir(folder).exists())
        return;
    FExternalTools = ScanExternalTools(folder);
    if (FExternalToolsView)
        showExternalTools();
}

void TMainForm::showExternalTools()
{
    FExternalToolsView->clear();
    QFileIconProvider icons;
    QHash<QString, QTreeWidgetItem*> groups;
    for (const TExternalToolItem& tool : FExternalTools) {
        // A reference into the hash: an unknown category gives a null entry, and the new group is
        // written back through the reference. Groups so appear in the order of their first tool,
        // and a subfolder named like the general caption joins that group instead of making a
        // second one.
        QTreeWidgetItem*& group = groups[tool.Category];
        if (!group) {
            group = new QTreeWidgetItem(FExternalToolsView, {tool.Category});
            // Enabled but not selectable, so a heading cannot be picked like a tool.
            group->setFlags(Qt::ItemIsEnabled);
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
            group->setExpanded(true);
        }
        auto* entry = new QTreeWidgetItem(group, {tool.DisplayName});
        entry->setIcon(0, icons.icon(QFileInfo(tool.FilePath)));
        entry->setData(0, Qt::UserRole, tool.FilePath);
        entry->setToolTip(0, tool.FilePath);
    }
    FExternalToolsView->expandAll();
}

// Qt's own texts are English without a translator, so only German needs one. The previous
// translator is taken out first, which allows repeated calls. If the file cannot be loaded, the
// new translator is dropped and those texts stay English.
void TMainForm::applyLocaliser(int language)
{
    if (cxLocalizer1) {
        QCoreApplication::removeTranslator(cxLocalizer1.get());
        cxLocalizer1.reset();
    }
    if (language != langGerman)
        return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        cxLocalizer1 = std::move(translator);
    }
}

void TMainForm::listenForRegisteredMessage()
{
    FMessageServer = new QLocalServer(this);
    // Limits access to the same user; it has to be set before listen to take effect.
    FMessageServer->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = registeredMessageSocket();
    // Only the single running instance gets here, so a socket left behind is a stale one.
    QLocalServer::removeServer(name);
    if (!FMessageServer->listen(name)) {
        // Not fatal: the program runs on and merely does not hear the message.
        qWarning().noquote() << "The registered message cannot be received:" << FMessageServer->errorString();
        return;
    }
    QObject::connect(FMessageServer, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so all of them are taken. Each
        // socket deletes itself when the other side disconnects.
        while (QLocalSocket* socket = FMessageServer->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->readAll().contains(kQuvoraMessageName))
                    return;
                // The manager is looked up when the message comes, as listening starts before
                // setGUIApplication and the views may not exist yet.
                if (TGUIApplication* app = GUIApp(); app && app->DataFilesView())
                    app->DataFilesView()->verifyQUVFilesExist();
            });
        }
    });
}

// Describes the window in the form setAppSizeAndPosition reads back. The normal geometry is
// preferred, so a maximised window still reports the place it returns to.
std::optional<TWindowPlacement> TMainForm::currentPlacement() const
{
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    TWindowPlacement p;
    p.length = kWindowPlacementLength;
    p.normalLeft = normal.left();
    p.normalTop = normal.top();
    // The edge is exclusive, unlike QRect::right(), which is one less: left 100 and width 800 give
    // 900, so right minus left is the width again.
    p.normalRight = normal.left() + normal.width();
    p.normalBottom = normal.top() + normal.height();
    // Maximised is tested first, so a window that is minimised from the maximised state is
    // remembered as maximised.
    p.showCmd = isMaximized() ? SW_SHOWMAXIMIZED : isMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    return p;
}

// Without a stored placement the screen decides: up to 1920 pixels the window opens maximised,
// above that at 1600 by 960 in the middle of the free area. With no primary screen 1920 is
// assumed, which also means maximised.
void TMainForm::setAppSizeAndPosition()
{
    const TWindowPlacement& p = AppSettings->Window();
    if (p.isUnset()) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        const int width = primary ? primary->geometry().width() : 1920;
        if (OpensMaximised(width)) {
            setWindowState(windowState() | Qt::WindowMaximized);
        } else if (primary) {
            resize(1600, 960);
            move(primary->availableGeometry().center() - rect().center());
        }
        return;
    }
    // Set even when the window is maximised next, so that restoring it later returns to this
    // place. A placement stored while minimised opens as a normal window.
    setGeometry(p.normalLeft, p.normalTop, p.width(), p.height());
    if (p.showCmd == SW_SHOWMAXIMIZED)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Does the costly work of the first paint while the window is still hidden. It works without a
// manager too, and then only the window itself is drawn.
void TMainForm::prepareFirstShow()
{
    setProgramIcon();
    TGUIApplication* app = GUIApp();
    TViewWelcome* welcome = app ? app->WelcomeView() : nullptr;
    // Called for its effect: the viewer is built now instead of at the first request.
    if (app)
        app->ViewerView();
    if (welcome)
        welcome->prepareFirstShow();
    // Applies the style sheet before the drawing below.
    ensurePolished();
    // The window and the view most often shown first, drawn once where nobody sees them: the
    // fonts, glyphs and pictures of the first paint are then at hand.
    drawUnseen(*this);
    if (welcome)
        drawUnseen(*welcome);
}

// The pages are built first, so the row change finds a page to switch to; only then does the menu
// come to the front.
void TMainForm::openBackstage(int page)
{
    buildBackstagePages();
    backstagePages->setCurrentRow(page);
    FRoot->setCurrentIndex(1);
}

void TMainForm::closeBackstage()
{
    // Without this check a call with the menu closed would update the data files view for nothing.
    if (!isBackstageOpen())
        return;
    FRoot->setCurrentIndex(0);
    // Settings changed in the menu take effect in the data files view.
    if (TGUIApplication* app = GUIApp(); app && app->DataFilesView())
        app->DataFilesView()->updateView(viewCUSTOM);
}

bool TMainForm::isBackstageOpen() const
{
    return FRoot->currentIndex() == 1;
}

void TMainForm::showHelpPage()
{
    openBackstage(bsTabFAQ);
}

// Reading the picture loads the SVG icon plugin: done when the window is about to be seen.
void TMainForm::setProgramIcon()
{
    // Setting an icon also sets this attribute, so the second caller, prepareFirstShow or
    // showEvent, does not load the picture again.
    if (!testAttribute(Qt::WA_SetWindowIcon))
        setWindowIcon(QIcon(QStringLiteral(":/quvora.svg")));
}

// Everything after the base call belongs to the first show only; the flag is set before the work,
// so a show event raised during it does not start it again.
void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    setProgramIcon();
    TGUIApplication* app = GUIApp();
    if (app && app->DataFilesView())
        app->DataFilesView()->initializeDB();
    FNotice = app && app->WelcomeView() ? app->WelcomeView()->getImportantMessageText() : QString();
    // Needed only when the menu was built before this show; otherwise buildBackstagePages adds the
    // text from FNotice.
    if (!FNotice.isEmpty() && FImportantMessages)
        FImportantMessages->appendPlainText(FNotice);
    // The row is hidden, not removed, so the list rows still match the page indexes.
    backstagePages->item(bsTabImportantMessage)->setHidden(FNotice.isEmpty());
}

// Shows the closing text for one second and then accepts the event, so closing cannot be refused
// here. The views and settings are freed later, in the destructor.
void TMainForm::closeEvent(QCloseEvent* event)
{
    // Raised before the wait, because the loop below still delivers timers and other events whose
    // handlers may need to know that the program is ending.
    ApplicationClosing = true;
    hide();
    auto* splash = new TSplashScreen(this);
    splash->setClosingText();
    splash->show();
    // Paints at once instead of waiting for the event loop.
    splash->repaint();
    QEventLoop wait;
    QTimer::singleShot(1000, &wait, &QEventLoop::quit);
    // User input is held back during the wait, so a click or key cannot start anything new while
    // the window is closing.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    splash->close();
    delete splash;
    event->accept();
}

} // namespace quv
