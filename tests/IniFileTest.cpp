/*
 * Tests the INI editing functions: withIniValue rewrites text in memory, writeIniValue edits a
 * file on disk and iniValue reads a value back. The cases check that only the one key's line
 * changes. Section and key names match whatever their case and surrounding spaces, and new lines
 * follow the file's own line breaks. The file's encoding and byte order mark are kept. On POSIX, a
 * symbolic link is followed and its target is rewritten with its permissions kept, in place when
 * its folder is read-only, even for an unprivileged user.
 */
#include "formats/IniFile.h"
#include "TestSupport.h"
#include "formats/Encoding.h"

#include <gtest/gtest.h>

#include <functional>
#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace pasavel;

TEST(IniFile, SetsOneKeyAndKeepsEveryOtherLine)
{
    // Each case pairs an input text with the exact text expected after setting Transformado=1 in
    // [Transformadores].
    struct Case {
        const char* description;
        std::string before;
        std::string after;
    };
    // In the second case the header "[transformadores]" and the key " TRANSFORMADO = 0 " both
    // match despite case and spaces. The header keeps its lower case, while the key line is
    // rewritten as "Transformado=1".
    const std::vector<Case> cases = {
        {"new file", "", "[Transformadores]\r\nTransformado=1\r\n"},
        {"replaces the value in place",
         "; Velmora\r\n[General]\r\nRuta=C:\\V\r\n[transformadores]\r\n TRANSFORMADO = 0 \r\nOtro=2\r\n",
         "; Velmora\r\n[General]\r\nRuta=C:\\V\r\n[transformadores]\r\nTransformado=1\r\nOtro=2\r\n"},
        {"adds a missing key at the end of its section", "[Transformadores]\nOtro=2\n\n[General]\nRuta=x\n",
         "[Transformadores]\nOtro=2\nTransformado=1\n\n[General]\nRuta=x\n"},
        {"adds a missing section at the end, after a last line without break", "[General]\nRuta=x",
         "[General]\nRuta=x\n[Transformadores]\nTransformado=1\n"},
        {"a commented key is not the key", "[Transformadores]\r\n;Transformado=7\r\n",
         "[Transformadores]\r\n;Transformado=7\r\nTransformado=1\r\n"},
        {"the same key in another section stays", "[Otra]\nTransformado=5\n",
         "[Otra]\nTransformado=5\n[Transformadores]\nTransformado=1\n"},
    };
    // The description is streamed into the failure message so that a failing case names itself.
    for (const Case& testCase : cases)
        EXPECT_EQ(withIniValue(testCase.before, "Transformadores", "Transformado", "1"), testCase.after)
            << testCase.description;
}

// Velmora.ini is kept in the encoding it has: UTF-16 (as Windows itself
// writes an INI file it finds in UTF-16) in either byte order with its mark,
// UTF-8 with or without one, or the ANSI code page. The one key changes;
// every other character stays as it was, the mark too.
TEST(IniFile, KeepsTheFilesEncodingAndEveryOtherCharacter)
{
    const std::u16string before = u"; Velmora ñ€ 😀\r\n[General]\r\nRuta=C:\\Velmora ñ\r\n"
                                  u"[Transformadores]\r\nTransformado=0\r\n";
    const std::u16string replaced = u"; Velmora ñ€ 😀\r\n[General]\r\nRuta=C:\\Velmora ñ\r\n"
                                    u"[Transformadores]\r\nTransformado=1\r\n";
    const std::u16string withoutSection = u"[General]\r\nRuta=ñ";
    const std::u16string added = u"[General]\r\nRuta=ñ\r\n[Transformadores]\r\nTransformado=1\r\n";
    // Writes the mark, then each code unit as two bytes in the chosen order. For example, '€'
    // (0x20AC) becomes AC 20 little-endian and 20 AC big-endian, and the emoji's two surrogate
    // units are written one after the other.
    const auto utf16 = [](std::u16string_view text, bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t unit : text) {
            bytes += static_cast<char>(bigEndian ? unit >> 8 : unit & 0xFF);
            bytes += static_cast<char>(bigEndian ? unit & 0xFF : unit >> 8);
        }
        return bytes;
    };
    struct Encoding {
        const char* description;
        std::function<std::string(std::u16string_view)> encode;
    };
    const std::vector<Encoding> encodings = {
        {"UTF-16 LE", [&](std::u16string_view text) { return utf16(text, false); }},
        {"UTF-16 BE", [&](std::u16string_view text) { return utf16(text, true); }},
        {"UTF-8 with mark", [](std::u16string_view text) { return "\xEF\xBB\xBF" + toUtf8(text); }},
        {"UTF-8", [](std::u16string_view text) { return toUtf8(text); }},
        {"ANSI", [](std::u16string_view text) { return toWindows1252(text); }},
    };
    test::TemporaryDirectory directory;
    const auto file = directory / "Velmora.ini";
    for (const Encoding& encoding : encodings) {
        // Names the encoding in every failure inside this iteration.
        SCOPED_TRACE(encoding.description);
        test::writeBytes(file, encoding.encode(before));
        writeIniValue(file, "Transformadores", "Transformado", "1");
        EXPECT_EQ(test::readBytes(file), encoding.encode(replaced));
        // The names are passed in lower case to check that lookup decodes the bytes and ignores
        // letter case.
        EXPECT_EQ(iniValue(test::readBytes(file), "transformadores", "transformado"), "1");
        // The last line has no break, but the earlier one ends in "\r\n", so the expected added
        // lines use "\r\n" too.
        test::writeBytes(file, encoding.encode(withoutSection));
        writeIniValue(file, "Transformadores", "Transformado", "1");
        EXPECT_EQ(test::readBytes(file), encoding.encode(added));
    }
    // An odd last byte of a UTF-16 file is kept too.
    EXPECT_EQ(withIniValue(utf16(u"[Transformadores]\r\nTransformado=0\r\n", false) + "\x41",
                           "Transformadores", "Transformado", "1"),
              utf16(u"[Transformadores]\r\nTransformado=1\r\n", false) + "\x41");
}

TEST(IniFile, WritesTheFileInPlace)
{
    test::TemporaryDirectory directory;
    const auto file = directory / "Velmora.ini";
    // The first call creates the file. The second shortens the value from "-1" to "0", and the
    // expected bytes show that no byte of the longer text is left at the end.
    writeIniValue(file, "Transformadores", "Transformado", "-1");
    writeIniValue(file, "Transformadores", "Transformado", "0");
    EXPECT_EQ(test::readBytes(file), "[Transformadores]\r\nTransformado=0\r\n");
}

#ifndef _WIN32

namespace {

// Runs write as a user who may not create files in a read-only folder: the
// test's own user, or, under root (who may write anywhere), an unprivileged
// user in a child process. Returns whether write ran without an error.
bool runUnprivileged(const std::function<void()>& write)
{
    // A non-root user is already unprivileged: write runs here, and an exception counts as
    // failure.
    if (::geteuid() != 0) {
        try {
            write();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    // Under root, the write runs in a forked child. Supplementary groups and the group are dropped
    // before the user, since after setuid the child could no longer change them. The exit code is
    // 2 if dropping fails, 1 if write throws and 0 on success.
    const pid_t child = ::fork();
    if (child == 0) {
        const uid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        try {
            write();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    // Success only when this child is reaped, exited normally and returned 0.
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace

// An installed program's folder belongs to root; its Velmora.ini is a link
// to a shared file that every user may write, in a folder they may not.
TEST(IniFile, WritesTheSharedFileALinkNamesAndKeepsTheLink)
{
    for (const bool folderWritable : {true, false}) {
        SCOPED_TRACE(folderWritable ? "shared folder writable" : "shared folder read-only");
        test::TemporaryDirectory directory;
        const auto program = directory / "programa";
        const auto shared = directory / "compartido";
        std::filesystem::create_directory(program);
        std::filesystem::create_directory(shared);
        test::writeBytes(shared / "Velmora.ini", "[General]\r\nRuta=x\r\n");
        // The relative target is resolved from the programa folder, reaching the shared file.
        std::filesystem::create_symlink("../compartido/Velmora.ini", program / "Velmora.ini");
        // Lets the unprivileged user traverse the temporary folder.
        std::filesystem::permissions(directory.path(), std::filesystem::perms(0755));
        std::filesystem::permissions(shared / "Velmora.ini", std::filesystem::perms(0666));
        // Mode 0555 forbids creating any file beside the shared one, so the write must go into the
        // existing file.
        std::filesystem::permissions(shared, std::filesystem::perms(folderWritable ? 0755 : 0555));
        struct stat before {};
        ::stat((shared / "Velmora.ini").c_str(), &before);

        const auto write = [&] {
            writeIniValue(program / "Velmora.ini", "Transformadores", "Transformado", "1");
        };
        // In the writable case write runs directly, and an exception it throws escapes the test
        // and fails it.
        EXPECT_TRUE(folderWritable ? (write(), true) : runUnprivileged(write));

        // Gives the folder write permission back so that its contents can be removed afterwards.
        std::filesystem::permissions(shared, std::filesystem::perms(0755));
        EXPECT_TRUE(std::filesystem::is_symlink(program / "Velmora.ini"));
        EXPECT_EQ(test::readBytes(shared / "Velmora.ini"),
                  "[General]\r\nRuta=x\r\n[Transformadores]\r\nTransformado=1\r\n");
        struct stat after {};
        ::stat((shared / "Velmora.ini").c_str(), &after);
        // The mask 07777 keeps only the permission and special bits of st_mode.
        EXPECT_EQ(after.st_mode & 07777, 0666u) << "every user may still write it";
        if (!folderWritable) {
            // The same inode is required only when the folder is read-only. With a writable
            // folder, the file may be replaced by a new one.
            EXPECT_EQ(after.st_ino, before.st_ino) << "rewritten in place";
        }
    }
}

#else

TEST(IniFile, WritesTheSharedFileALinkNamesAndKeepsTheLink)
{
    // The skip reason is shown in the test output.
    GTEST_SKIP() << "a Linux installation's shared Velmora.ini (a symbolic link, folder permissions, another "
                    "user through fork); Windows installs the program otherwise";
}

#endif
