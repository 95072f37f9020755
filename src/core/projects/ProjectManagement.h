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

// The checks of a new configuration name, as New makes them (entries 107,
// 105, 106); entry -1 when the name can be used.
CheckFailure Check_Project_Name(const QString& projectsPath, const QString& name);

// Renames configuration `from` to `to`. Renaming the open one keeps it open
// under its new name. Entry -1 on success.
CheckFailure Rename_Project(AppState& state, const QString& from, const QString& to);

// Copies configuration `from` with all its files to a new one, `to`.
CheckFailure Duplicate_Project(const AppState& state, const QString& from, const QString& to);

// Moves configuration `name` to the desktop's trash. The open configuration
// is refused; without a trash nothing is deleted. `toTrash` moves a folder
// to the trash (QFile::moveToTrash unless a test gives another).
using TrashMover = std::function<bool(const QString& path)>;
CheckFailure Delete_Project(const AppState& state, const QString& name, const TrashMover& toTrash = {});
