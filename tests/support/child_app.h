// The real application started as a child process, as a new user would
// start it: in a home of its own whose data, config and runtime folders
// nothing else uses, offscreen.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace ChildApp {

// Makes the data, config and runtime folders below `home`; the
// environment that points the child at them.
inline QProcessEnvironment FreshEnvironment(const QTemporaryDir& home) {
    const QDir root(home.path());
    for (const char* folder : {"data", "config", "runtime"}) {
        root.mkpath(folder);
    }
    QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", root.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

// Where the child keeps its files under `home`; not made here, the child
// makes it at its start.
inline QString DataFolder(const QTemporaryDir& home) {
    return QDir(home.path()).filePath("data/OrvaneSoftware/Orvane-Q7N Classic");
}

} // namespace ChildApp
