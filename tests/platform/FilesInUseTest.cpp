#include "platform/FilesInUse.h"

#include <gtest/gtest.h>

TEST(FilesInUse, MarksCountAndSpellingsMeet) {
    const QString path = "/tmp/vantrel-inuse/a/b.avi";
    EXPECT_FALSE(IsFileInUse(path));
    {
        FileInUseGuard guard(path);
        MarkFileInUse("/tmp/vantrel-inuse//a/./b.avi");
        EXPECT_TRUE(IsFileInUse("/tmp/vantrel-inuse/a/b.avi"));
        ReleaseFileInUse(path);
        EXPECT_TRUE(IsFileInUse(path));  // the guard still holds it
    }
    EXPECT_FALSE(IsFileInUse(path));
    ReleaseFileInUse(path);  // an extra release does no harm
    EXPECT_FALSE(IsFileInUse(path));
}
