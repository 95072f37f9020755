// The updater's job file. The scratch folder holds the files a job names, so
// that inputs get past the file checks to the end of the reader.
#include "FuzzCheck.h"
#include "ScratchFolder.h"

#include "updater/job/JobReader.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFolder folder;
    static const bool named = [] {
        QDir().mkpath(folder.path("bin"));
        folder.write("bin/bank1.bin", QByteArray(2048, '\x5A'));
        folder.write("bin/bank2.bin", QByteArray(64, '\x11'));
        folder.write("Duz48E21.sim", QByteArray(16, '\x22'));
        return true;
    }();
    (void)named;
    TransferJob job;
    if (!readTransferJob(folder.write("Ethernet_Update.xml", data, size), job))
        return 0;
    fuzzCheck(isValidIPv4(job.ipAddress) && canonicalIPv4(job.ipAddress) == job.ipAddress,
              "an accepted job has an address that is not canonical");
    fuzzCheck(!job.operations.isEmpty(), "an accepted job has no operation");
    for (const TransferOperation& op : job.operations) {
        fuzzCheck(op.port != 0 && op.portSec != 0, "an accepted operation has port 0");
        fuzzCheck(QFileInfo(op.fileName).isAbsolute(), "an accepted operation names a relative file");
        fuzzCheck(op.ipAddress.isEmpty() || canonicalIPv4(op.ipAddress) == op.ipAddress,
                  "an accepted operation has an address that is not canonical");
    }
    return 0;
}
