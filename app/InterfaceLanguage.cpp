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

private:
    QPointer<QTranslator> current;
};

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
    return InterfaceSlot().Replace(InterfaceTranslationPath(language));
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
