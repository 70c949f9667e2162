#include "app/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTranslator>

#include <memory>

#include "app/AppPaths.h"
#include "app/CaseInfo.h"

namespace {

const QString ChineseContextMenus = QStringLiteral(":/qm/widgets_zh.qm");
const QString EnglishContextMenus = QStringLiteral(":/qm/widgets_cn.qm");

// One installed translation that a newer one of the same kind replaces.
class TranslationSlot {
public:
    bool Replace(const QString& file)
    {
        auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
        if (!translator->load(file))
            return false;
        if (current) {
            QCoreApplication::removeTranslator(current);
            delete current;
        }
        QCoreApplication::installTranslator(translator.get());
        current = translator.release();
        return true;
    }

    bool InForce() const { return !current.isNull(); }

private:
    QPointer<QTranslator> current;
};

constexpr int EnglishLanguage = 0;
constexpr int ChineseLanguage = 1;

TranslationSlot& InterfaceSlot()
{
    static TranslationSlot slot;
    return slot;
}

TranslationSlot& ContextMenuSlot()
{
    static TranslationSlot slot;
    return slot;
}

}  // namespace

QString InterfaceTranslationPath(int language)
{
    return QStringLiteral("%1/%2.qm").arg(ShippedFilesDir(), LanguageName(language));
}

bool InstallInterfaceTranslation(int language)
{
    const bool installed = InterfaceSlot().Replace(InterfaceTranslationPath(language));
    // Without any translation the texts are the English sources.
    if (installed || !InterfaceSlot().InForce())
        QLocale::setDefault(InterfaceLocale(installed ? language : EnglishLanguage));
    return installed;
}

QLocale InterfaceLocale(int language)
{
    return ValidLanguageIndex(language) == ChineseLanguage ? QLocale(QLocale::Chinese, QLocale::China) : QLocale::c();
}

QString ShownDateTimeFormat(const QString& separator)
{
    return QLocale().dateFormat(QLocale::ShortFormat) + separator + QStringLiteral("hh:mm:ss");
}

QString ShownDateTime(const QDateTime& time)
{
    return QLocale().toString(time, ShownDateTimeFormat(QStringLiteral(" ")));
}

QString ShownTestTime(const QString& testTime)
{
    const QDateTime time = QDateTime::fromString(testTime, Qt::ISODate);
    return time.isValid() ? ShownDateTime(time) : testTime;
}

QString InstallContextMenuTranslation(const QString& languageName)
{
    QString resource;
    if (languageName.compare(QLatin1String("chinese"), Qt::CaseInsensitive) == 0)
        resource = ChineseContextMenus;
    else if (languageName.compare(QLatin1String("english"), Qt::CaseInsensitive) == 0)
        resource = EnglishContextMenus;
    if (!resource.isEmpty() && !ContextMenuSlot().Replace(resource))
        resource.clear();
    return resource;
}
