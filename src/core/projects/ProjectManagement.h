#pragma once

#include "core/common/Status.h"

#include <QString>

#include <functional>

struct AppState;

// Catalogue entries of managing configurations (the name checks are New's).
inline constexpr int kErrTrashFailed = 5524;
inline constexpr int kErrOpenNotDeletable = 5525;
inline constexpr int kErrRenameFailed = 5526;
inline constexpr int kErrDuplicateFailed = 5527;
inline constexpr int kWhyLinkRefused = 1906;

// The checks of a new configuration name, as New makes them (entries 107,
// 105, 106); entry -1 when the name can be used.
CheckFailure Check_Project_Name(const QString& projectsPath, const QString& name);

// Each operation below returns entry -1 on success. When the system refused a
// folder or file operation, `reason` (if given) receives the system's words.

// Renames configuration `from` to `to`. Renaming the open one keeps it open
// under its new name.
CheckFailure Rename_Project(AppState& state, const QString& from, const QString& to, QString* reason = nullptr);

// Copies configuration `from` with its files to a new one, `to`. The update
// log stays behind: the copy has never been sent to a gateway.
CheckFailure Duplicate_Project(const AppState& state, const QString& from, const QString& to,
                               QString* reason = nullptr);

// Whether `name` is the open configuration, which may not be deleted.
bool isOpenConfiguration(const AppState& state, const QString& name);

// Moves configuration `name` to the desktop's trash. The open configuration
// is refused; without a trash nothing is deleted. `toTrash` moves a folder
// to the trash (QFile::moveToTrash unless a test gives another) and may set
// the reason it failed.
using TrashMover = std::function<bool(const QString& path, QString* reason)>;
CheckFailure Delete_Project(const AppState& state, const QString& name, const TrashMover& toTrash = {},
                            QString* reason = nullptr);
