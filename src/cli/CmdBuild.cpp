#include "Commands.h"

#include "core/image/ImageBuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

int cmdBuild(const QStringList& args)
{
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: kx48r21-cli build PROJECT_DIR\n";
        return 2;
    }
    const QString project = QDir::toNativeSeparators(QDir::cleanPath(args.first()));
    if (!QFileInfo(project).isDir()) {
        err << "Not a project folder: " << project << "\n";
        return 1;
    }
    ImageBuilder builder;
    Status st = builder.Build(project);
    if (st)
        st = builder.Write_Files(project);
    if (!st) {
        // One line, whatever the error text holds.
        err << QString(st.error).replace(QLatin1Char('\n'), QLatin1Char(' ')) << "\n";
        return 1;
    }
    QTextStream(stdout) << "bank1.bin " << builder.bank1().size() << " bytes, bank2.bin " << builder.bank2().size()
                        << " bytes\n";
    return 0;
}
