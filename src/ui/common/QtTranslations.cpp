/*
 * Keeps at most one Qt translator installed, in a file-scope pointer. Each call to
 * loadQtTranslations first removes and deletes the previous translator. It then tries the qtbase
 * file for the code in Qt's installation folder, then in the translations folder beside the
 * program. The catalogue gives its own language code through one of its entries.
 */
#include "ui/common/QtTranslations.h"

#include "core/app/AppState.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {
// The language file names its own code, so that a language added by the user
// can bring Qt's texts along with it.
constexpr int kLanguageCode = 1907;

QTranslator* installed = nullptr;
} // namespace

QString catalogueLanguageCode() { return appState().catalogue.text(kLanguageCode).trimmed(); }

bool loadQtTranslations(const QString& code)
{
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (code.isEmpty() || code == QLatin1String("en"))
        return false;
    auto translator = std::make_unique<QTranslator>();
    const QString file = QStringLiteral("qtbase_") + code;
    const QString folders[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
    for (const QString& folder : folders) {
        if (translator->load(file, folder)) {
            // Ownership passes to the file-scope pointer only when a load succeeds; otherwise the
            // unique_ptr deletes the unused translator on return.
            installed = translator.release();
            QCoreApplication::installTranslator(installed);
            return true;
        }
    }
    return false;
}
