#pragma once

#include "ProcessRun.h"

// The command-line tool, for tests added with CLI: they get its path as KX_CLI.
#ifndef KX_CLI
#error "add the test with kx_add_test(... CLI) to run kx48r21-cli"
#endif

inline ProcessRun runCli(const QStringList& args, int timeoutMs = 60000)
{
    return runProcess(QStringLiteral(KX_CLI), args, timeoutMs);
}
