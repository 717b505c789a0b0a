#pragma once
// Whether each record disk's folder is there, as one record start finds it. A start asks at several
// of its steps (the disks to tell as absent, the disk to choose again, the room on it, the disk to
// move to); handed down those steps, this looks at each disk once. The next start looks again with
// one of its own: nothing seen is kept across starts.
#include <QtCore/QChar>
#include <map>

class DisksSeen {
public:
    // The first ask for a letter looks (DriveFolderPresent); later asks get that answer.
    bool There(QChar letter);

private:
    std::map<QChar, bool> m_there;
};
