// Usage: kx_pair_writer PROJECT_DIR
// Writes image pairs into PROJECT_DIR/bin without end, each pair stamped with
// its own number in every 8 bytes, until it is killed. Numbers go on from the
// pair on disk; "ready" on stdout says the writing starts.
#include "core/common/ProjectLayout.h"
#include "core/image/ImagePairWriter.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const QString project = QString::fromLocal8Bit(argv[1]);
    QFile last(ProjectLayout::bank1File(project));
    quint32 n = last.open(QIODevice::ReadOnly) ? last.read(8).toUInt() : 0;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (++n;; ++n) {
        const QByteArray stamp = QByteArray::number(n).rightJustified(8, '0');
        // The second image's length changes with the pair too.
        const QByteArray bank1 = stamp.repeated(256);
        const QByteArray bank2 = stamp.repeated(1000 + int(n % 17) * 100);
        if (!writeImagePair(project, bank1, bank2)) {
            std::fprintf(stderr, "write failed\n");
            return 1;
        }
    }
}
