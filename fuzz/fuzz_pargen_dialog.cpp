// ParGen.xml as the communication settings dialog reads it, then what OK does
// with it: the checks, and a file written from the form that reads back the same.
#include "FuzzCheck.h"
#include "ScratchFolder.h"

#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFolder folder;
    ParGenForm form;
    if (!ParGenFile::read(folder.write("ParGen.xml", data, size), form))
        return 0;
    form.Move_GroupBoxs();
    (void)form.Controllo_Dati();

    const QByteArray saved = ParGenFile::toBytes(form);
    ParGenForm again;
    fuzzCheck(bool(ParGenFile::read(folder.write("ParGen.xml", saved), again)), "a written ParGen.xml does not load");
    fuzzCheck(ParGenFile::toBytes(again) == saved, "ParGen.xml changes on load and save");
    return 0;
}
