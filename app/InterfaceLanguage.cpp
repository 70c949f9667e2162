/*
 * Installs the application's translations: the interface's own .qm file for a language index, Qt's
 * own translation when that language is Chinese, and a context-menu translation chosen by language
 * name. Each kind lives in its own static TranslationSlot, which removes and deletes the
 * translator it holds before installing the next, so at most one of each kind is active. The
 * interface slot also records the language in force. That language sets the default QLocale and
 * decides whether test times are reformatted.
 */
#include "app/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <functional>
#include <memory>

#include "app/AppPaths.h"
#include "app/CaseInfo.h"

namespace {

const QString ChineseContextMenus = QStringLiteral(":/qm/widgets_zh.qm");
const QString EnglishContextMenus = QStringLiteral(":/qm/widgets_cn.qm");

constexpr int EnglishLanguage = 0;
constexpr int ChineseLanguage = 1;

// A translator owned by the application, or null when the file does not load.
std::unique_ptr<QTranslator> LoadTranslator(const std::function<bool(QTranslator&)>& load)
{
    // On a failed load the unique_ptr deletes the translator at once and null is returned.
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!load(*translator))
        return nullptr;
    return translator;
}

std::unique_ptr<QTranslator> LoadTranslator(const QString& file)
{
    return LoadTranslator([&file](QTranslator& translator) { return translator.load(file); });
}

// One installed translation that a newer one of the same kind replaces.
class TranslationSlot {
public:
    void Install(std::unique_ptr<QTranslator> translator, int language = EnglishLanguage)
    {
        // The old translator is removed and deleted before the new one is installed. The slot
        // keeps the new one through a QPointer, which turns null if the translator is deleted
        // elsewhere.
        Clear();
        QCoreApplication::installTranslator(translator.get());
        current = translator.release();
        currentLanguage = language;
    }

    bool Replace(const QString& file)
    {
        std::unique_ptr<QTranslator> translator = LoadTranslator(file);
        if (!translator)
            return false;
        Install(std::move(translator));
        return true;
    }

    void Clear()
    {
        if (current) {
            QCoreApplication::removeTranslator(current);
            delete current;
        }
    }

    bool InForce() const { return !current.isNull(); }
    // The language of the translation in force; English without one.
    int Language() const { return InForce() ? currentLanguage : EnglishLanguage; }

private:
    QPointer<QTranslator> current;
    int currentLanguage = EnglishLanguage;
};

TranslationSlot& InterfaceSlot()
{
    static TranslationSlot slot;
    return slot;
}

TranslationSlot& QtSlot()
{
    static TranslationSlot slot;
    return slot;
}

TranslationSlot& ContextMenuSlot()
{
    static TranslationSlot slot;
    return slot;
}

// Qt's own texts (file dialogs, standard buttons) in the language, from where
// Qt keeps its translations; their English sources need none.
void InstallQtTranslation(int language)
{
    // Any language but Chinese removes Qt's translation.
    if (language != ChineseLanguage) {
        QtSlot().Clear();
        return;
    }
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    std::unique_ptr<QTranslator> translator = LoadTranslator([&folder](QTranslator& qt) {
        // Looks in Qt's translations folder for the "qt" file of the Chinese locale, with "_"
        // before the locale name.
        return qt.load(InterfaceLocale(ChineseLanguage), QStringLiteral("qt"), QStringLiteral("_"), folder);
    });
    if (!translator) {
        qWarning().noquote() << "Qt's own Chinese translation is missing from" << QDir::toNativeSeparators(folder)
                             << "; its dialogs stay English";
        QtSlot().Clear();
        return;
    }
    QtSlot().Install(std::move(translator), language);
}

}  // namespace

QString InterfaceTranslationPath(int language)
{
    return QStringLiteral("%1/%2.qm").arg(ShippedFilesDir(), LanguageName(language));
}

bool InstallInterfaceTranslation(int language)
{
    // Out-of-range indexes are mapped by ValidLanguageIndex before the file name is built.
    language = ValidLanguageIndex(language);
    std::unique_ptr<QTranslator> translator = LoadTranslator(InterfaceTranslationPath(language));
    const bool installed = translator != nullptr;
    // On failure the installed translations stay as they were, but the default locale is still set
    // from the language in force.
    if (installed) {
        // Qt's texts first, so that ours are looked up before them.
        InstallQtTranslation(language);
        InterfaceSlot().Install(std::move(translator), language);
    }
    QLocale::setDefault(InterfaceLocale(InterfaceLanguageInForce()));
    return installed;
}

int InterfaceLanguageInForce()
{
    return InterfaceSlot().Language();
}

QLocale InterfaceLocale(int language)
{
    // Chinese maps to Chinese as used in China; every other index maps to the system locale.
    return ValidLanguageIndex(language) == ChineseLanguage ? QLocale(QLocale::Chinese, QLocale::China)
                                                           : QLocale::system();
}

QString ShownDateTimeFormat(const QString& separator)
{
    // The short date format of the default locale, then the separator and a fixed 24-hour time.
    return QLocale().dateFormat(QLocale::ShortFormat) + separator + QStringLiteral("hh:mm:ss");
}

QString ShownDateTime(const QDateTime& time)
{
    return QLocale().toString(time, ShownDateTimeFormat(QStringLiteral(" ")));
}

QString ShownTestTime(const QString& testTime)
{
    // Only under Chinese is an ISO test time reformatted; text that does not parse, or any text
    // under another language, is returned as given.
    if (InterfaceLanguageInForce() != ChineseLanguage)
        return testTime;
    const QDateTime time = QDateTime::fromString(testTime, Qt::ISODate);
    return time.isValid() ? ShownDateTime(time) : testTime;
}

QString InstallContextMenuTranslation(const QString& languageName)
{
    QString resource;
    // Names match regardless of case. An unknown name, or a resource that fails to load, returns
    // an empty string and leaves the installed menu translation as it is.
    if (languageName.compare(QLatin1String("chinese"), Qt::CaseInsensitive) == 0)
        resource = ChineseContextMenus;
    else if (languageName.compare(QLatin1String("english"), Qt::CaseInsensitive) == 0)
        resource = EnglishContextMenus;
    if (!resource.isEmpty() && !ContextMenuSlot().Replace(resource))
        resource.clear();
    return resource;
}
