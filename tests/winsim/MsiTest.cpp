// The Windows Installer calls of winsim, read from real packages and patches.
#include "InstallerRegistry.h"
#include "TestMachine.h"

#include <winsim/win32.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace installer_test;

namespace {

// Closes a handle at the end of a test step.
struct Handle {
    // Holds the handle to close; closing 0 succeeds (see the CloseHandle test), so a Handle that
    // never received a handle can be destroyed without harm.
    MSIHANDLE h = 0;
    ~Handle() { MsiCloseHandle(h); }
};

const UINT kPatchFile = MSIDBOPEN_PATCHFILE;

// MsiOpenDatabaseA takes its open mode in a pointer-typed parameter, so the integer mode is
// widened to pointer size and carried as the pointer value itself, not as text.
LPCSTR Persist(UINT mode)
{
    return reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(mode));
}

class MsiTest : public ::testing::Test {
protected:
    // Each test gets its own machine; the files written and the registry text added through it are
    // what the installer calls under test see.
    TestMachine machine;
};

// Only a package opened with a plain mode and a patch opened with the patch mode succeed; a
// package opened as a patch, missing files and a text file fail to open, and the transact mode is
// refused as a parameter error.
TEST_F(MsiTest, OpenDatabaseAcceptsOnlyWhatTheModeAllows)
{
    const std::string text = "C:\\notes.txt";
    machine.WriteFile(text, "not a database");
    struct Case {
        std::string path;
        UINT mode;
        UINT expected;
    } cases[] = {
        {Fixture("product64.msi"), 0, ERROR_SUCCESS},
        {Fixture("patch64.msp"), kPatchFile, ERROR_SUCCESS},
        {Fixture("product64.msi"), kPatchFile, ERROR_OPEN_FAILED},
        {Fixture("missing.msi"), 0, ERROR_OPEN_FAILED},
        {Fixture("missing.msp"), kPatchFile, ERROR_OPEN_FAILED},
        {text, 0, ERROR_OPEN_FAILED},
        {Fixture("product64.msi"), MSIDBOPEN_TRANSACT, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        Handle db;
        // Preloaded with a value no open returns, so a failed open can be seen to leave the output
        // handle unchanged.
        db.h = 0xABCD;
        EXPECT_EQ(c.expected, MsiOpenDatabaseA(c.path.c_str(), Persist(c.mode), &db.h)) << c.path << " " << c.mode;
        if (c.expected != ERROR_SUCCESS) {
            EXPECT_EQ(0xABCDu, db.h) << "a failed open leaves the handle alone";
            // Reset so the Handle destructor does not try to close a value that no call returned.
            db.h = 0;
        }
    }
}

TEST_F(MsiTest, ViewFetchesTheRowThenNoMoreItems)
{
    // none receives the output of the second fetch, which is expected to find no row; its
    // destructor closes whatever ends up there.
    Handle db, view, record, none;
    ASSERT_EQ(ERROR_SUCCESS, MsiOpenDatabaseA(Fixture("product64.msi").c_str(), MSIDBOPEN_READONLY, &db.h));
    ASSERT_EQ(ERROR_SUCCESS,
              MsiDatabaseOpenViewA(db.h, "SELECT Value FROM Property WHERE Property='ProductCode'", &view.h));
    ASSERT_EQ(ERROR_SUCCESS, MsiViewExecute(view.h, 0));
    ASSERT_EQ(ERROR_SUCCESS, MsiViewFetch(view.h, &record.h));
    // The WHERE clause matches a single row, so the first fetch yields a record and the second
    // reports the end of the view.
    EXPECT_EQ(static_cast<UINT>(ERROR_NO_MORE_ITEMS), MsiViewFetch(view.h, &none.h));

    char value[64];
    // Goes in as the buffer size in characters and comes back as the string's length without its
    // terminating zero, as the last check confirms.
    DWORD length = sizeof value;
    ASSERT_EQ(ERROR_SUCCESS, MsiRecordGetStringA(record.h, 1, value, &length));
    EXPECT_STREQ(FIXTURE_PRODUCT64_CODE, value);
    EXPECT_EQ(std::strlen(FIXTURE_PRODUCT64_CODE), length);
}

TEST_F(MsiTest, ViewErrors)
{
    Handle db, view, patch, patchView;
    ASSERT_EQ(ERROR_SUCCESS, MsiOpenDatabaseA(Fixture("product64.msi").c_str(), MSIDBOPEN_READONLY, &db.h));
    // A malformed query is reported as a syntax error, not as a generic failure.
    EXPECT_EQ(static_cast<UINT>(ERROR_BAD_QUERY_SYNTAX), MsiDatabaseOpenViewA(db.h, "SELECT FROM WHERE", &view.h));
    // 0xDEAD was never returned by an open, so the database handle is rejected.
    EXPECT_EQ(static_cast<UINT>(ERROR_INVALID_HANDLE), MsiDatabaseOpenViewA(0xDEAD, "SELECT * FROM Property", &view.h));
    // A patch has no Property table.
    ASSERT_EQ(ERROR_SUCCESS, MsiOpenDatabaseA(Fixture("patch64.msp").c_str(), Persist(kPatchFile), &patch.h));
    // Only failure is required here, not a particular error code.
    EXPECT_NE(ERROR_SUCCESS, MsiDatabaseOpenViewA(patch.h, "SELECT Value FROM Property", &patchView.h));
}

TEST_F(MsiTest, RecordStringFollowsTheTwoCallProtocol)
{
    Handle db, view, record;
    ASSERT_EQ(ERROR_SUCCESS, MsiOpenDatabaseA(Fixture("long-productcode.msi").c_str(), MSIDBOPEN_READONLY, &db.h));
    ASSERT_EQ(ERROR_SUCCESS,
              MsiDatabaseOpenViewA(db.h, "SELECT Value FROM Property WHERE Property='ProductCode'", &view.h));
    ASSERT_EQ(ERROR_SUCCESS, MsiViewExecute(view.h, 0));
    ASSERT_EQ(ERROR_SUCCESS, MsiViewFetch(view.h, &record.h));

    // The fixture value's length in characters, not counting the terminating zero.
    const DWORD full = FIXTURE_LONG_VALUE_LENGTH;
    DWORD length = 0;
    // First call of the protocol: a null buffer only asks for the size, and it succeeds with the
    // length set to full.
    EXPECT_EQ(ERROR_SUCCESS, MsiRecordGetStringA(record.h, 1, nullptr, &length));
    EXPECT_EQ(full, length);

    char small[16];
    // Filled with '#' so a buffer the call left alone can be told apart from one it wrote.
    std::memset(small, '#', sizeof small);
    length = sizeof small;
    // 16 bytes cannot hold the value, so the call reports ERROR_MORE_DATA, sets the length to the
    // full size and writes nothing.
    EXPECT_EQ(static_cast<UINT>(ERROR_MORE_DATA), MsiRecordGetStringA(record.h, 1, small, &length));
    EXPECT_EQ(full, length);
    EXPECT_EQ('#', small[0]) << "a buffer too small is left as it was";

    std::string exact(full + 1, '#');
    length = full;  // no room for the terminating zero
    EXPECT_EQ(static_cast<UINT>(ERROR_MORE_DATA), MsiRecordGetStringA(record.h, 1, exact.data(), &length));
    // full + 1 leaves room for the value and its zero; on success the length drops back to full,
    // without the zero.
    length = full + 1;
    EXPECT_EQ(ERROR_SUCCESS, MsiRecordGetStringA(record.h, 1, exact.data(), &length));
    EXPECT_EQ(full, length);
    EXPECT_EQ(full, std::strlen(exact.c_str()));
    // The value's last 16 characters are checked to show that nothing was cut from its end.
    EXPECT_EQ("0123456789ABCDEF", exact.substr(full - 16, 16));

    // A null length pointer is a parameter error, even when a buffer is given.
    EXPECT_EQ(static_cast<UINT>(ERROR_INVALID_PARAMETER), MsiRecordGetStringA(record.h, 1, small, nullptr));
    // A view handle is not a record handle, so reading a field through it fails as an invalid
    // handle.
    EXPECT_EQ(static_cast<UINT>(ERROR_INVALID_HANDLE), MsiRecordGetStringA(view.h, 1, nullptr, &length));
}

// One expected summary property: the VT_ type the call must report, plus the number or the text to
// compare, chosen by that type; the unused field is 0 or nullptr.
struct PropertyCase {
    UINT id;
    UINT type;
    INT number;
    const char* text;
};

// Reads each property with every output preset to a marker (type 0xFFFF, number -7, a zero
// FILETIME, text "untouched"), then checks only the output that the reported type selects.
void ExpectProperties(MSIHANDLE summary, const std::vector<PropertyCase>& cases)
{
    for (const PropertyCase& c : cases) {
        UINT type = 0xFFFF;
        INT number = -7;
        FILETIME time = {0, 0};
        char text[512] = "untouched";
        // Gives the call the whole 512-byte text buffer.
        DWORD length = sizeof text;
        ASSERT_EQ(ERROR_SUCCESS, MsiSummaryInfoGetPropertyA(summary, c.id, &type, &number, &time, text, &length))
            << c.id;
        EXPECT_EQ(c.type, type) << c.id;
        if (c.type == VT_I2 || c.type == VT_I4) {
            EXPECT_EQ(c.number, number) << c.id;
        } else if (c.type == VT_LPSTR) {
            EXPECT_STREQ(c.text, text) << c.id;
        } else if (c.type == VT_FILETIME) {
            // For a time, only a nonzero high word is checked, which shows that some time was
            // written.
            EXPECT_NE(0u, time.dwHighDateTime) << c.id;
        } else {
            // An empty property must leave the text buffer holding its marker.
            EXPECT_STREQ("untouched", text) << c.id;
        }
    }
}

TEST_F(MsiTest, SummaryOfAPatchThroughItsDatabase)
{
    Handle db, summary;
    ASSERT_EQ(ERROR_SUCCESS, MsiOpenDatabaseA(Fixture("patch64.msp").c_str(), Persist(kPatchFile), &db.h));
    // A database handle with a null path reads the summary of the database that is already open;
    // an update count of 0 asks for reading only.
    ASSERT_EQ(ERROR_SUCCESS, MsiGetSummaryInformationA(db.h, nullptr, 0, &summary.h));
    // In the patch, the template property holds the product code and the revision number holds the
    // patch code.
    ExpectProperties(summary.h, {
                                    {PID_CODEPAGE, VT_I2, 932, nullptr},
                                    {PID_TITLE, VT_LPSTR, 0, "Patch64"},
                                    {PID_AUTHOR, VT_EMPTY, 0, nullptr},
                                    {PID_TEMPLATE, VT_LPSTR, 0, FIXTURE_PRODUCT64_CODE},
                                    {PID_REVNUMBER, VT_LPSTR, 0, FIXTURE_PATCH64_CODE},
                                    {PID_SECURITY, VT_EMPTY, 0, nullptr},
                                });
}

TEST_F(MsiTest, SummaryOfAPackageByPath)
{
    Handle summary;
    // A zero handle with a path makes the call open the package file itself.
    ASSERT_EQ(ERROR_SUCCESS, MsiGetSummaryInformationA(0, Fixture("product64.msi").c_str(), 0, &summary.h));
    ExpectProperties(summary.h, {
                                    {PID_SUBJECT, VT_LPSTR, 0, "Sample64"},
                                    {PID_TEMPLATE, VT_LPSTR, 0, "x64;1033"},
                                    {PID_CREATE_DTM, VT_FILETIME, 0, nullptr},
                                    {PID_PAGECOUNT, VT_I4, 200, nullptr},
                                    {PID_LASTPRINTED, VT_EMPTY, 0, nullptr},
                                });
}

// Summary text needs its length plus one byte: 511 characters and a zero fit in 512 bytes, while
// 512 characters give ERROR_MORE_DATA; in both cases the length reported is the text's own length.
TEST_F(MsiTest, SummaryTextMustFitWithItsZero)
{
    struct Case {
        const char* fixture;
        UINT expected;
        DWORD length;
    } cases[] = {{"comments511.msi", ERROR_SUCCESS, 511}, {"comments512.msi", ERROR_MORE_DATA, 512}};
    for (const Case& c : cases) {
        Handle summary;
        ASSERT_EQ(ERROR_SUCCESS, MsiGetSummaryInformationA(0, Fixture(c.fixture).c_str(), 0, &summary.h));
        UINT type = 0;
        char text[512] = "";
        DWORD length = sizeof text;
        EXPECT_EQ(c.expected,
                  MsiSummaryInfoGetPropertyA(summary.h, PID_COMMENTS, &type, nullptr, nullptr, text, &length))
            << c.fixture;
        EXPECT_EQ(static_cast<UINT>(VT_LPSTR), type) << c.fixture;
        EXPECT_EQ(c.length, length) << c.fixture;
        // With a null text buffer and a zero length, the call only reports the size, and it
        // succeeds.
        length = 0;
        EXPECT_EQ(ERROR_SUCCESS,
                  MsiSummaryInfoGetPropertyA(summary.h, PID_COMMENTS, &type, nullptr, nullptr, nullptr, &length));
        EXPECT_EQ(c.length, length) << c.fixture;
    }
}

TEST_F(MsiTest, SummaryThatCannotBeOpened)
{
    const std::string text = "C:\\notes.txt";
    machine.WriteFile(text, "not a database");
    // A missing file, a file that is not a database and a package whose summary cannot be read
    // must all fail.
    for (const std::string& path : {Fixture("missing.msi"), text, Fixture("state-badsummary.msi")}) {
        Handle summary;
        EXPECT_NE(ERROR_SUCCESS, MsiGetSummaryInformationA(0, path.c_str(), 0, &summary.h)) << path;
        // summary.h starts at 0, so this shows that a failed call writes no handle.
        EXPECT_EQ(0u, summary.h) << path;
    }
    Handle summary;
    EXPECT_EQ(static_cast<UINT>(ERROR_INVALID_HANDLE), MsiGetSummaryInformationA(0xDEAD, nullptr, 0, &summary.h));
    UINT type = 0;
    // With a bad handle, the call fails before any of the null outputs is used.
    EXPECT_EQ(static_cast<UINT>(ERROR_INVALID_HANDLE),
              MsiSummaryInfoGetPropertyA(0xDEAD, PID_TITLE, &type, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(MsiTest, CloseHandle)
{
    MSIHANDLE db = 0;
    ASSERT_EQ(ERROR_SUCCESS, MsiOpenDatabaseA(Fixture("product64.msi").c_str(), MSIDBOPEN_READONLY, &db));
    EXPECT_EQ(ERROR_SUCCESS, MsiCloseHandle(db));
    // Once closed, a handle is invalid, so closing it again fails; closing 0 succeeds, which is
    // what the Handle destructor relies on.
    EXPECT_EQ(static_cast<UINT>(ERROR_INVALID_HANDLE), MsiCloseHandle(db));
    EXPECT_EQ(ERROR_SUCCESS, MsiCloseHandle(0));
}

TEST_F(MsiTest, ProductInfoLocalPackage)
{
    const std::string cached = "C:\\Windows\\Installer\\1a2b3c.msi";
    // Registers the product with its cached package path, and the second product with an empty
    // path.
    machine.AddReg(ProductReg(kProduct64Packed, cached));
    machine.AddReg(ProductReg(kStateProductPacked, ""));
    // A size equal to the path's 31 characters leaves no room for the zero, so the call returns
    // ERROR_MORE_DATA with the length 31. Other failures leave the length at the 512 passed in. An
    // empty LocalPackage counts as an unknown property, an unregistered product as an unknown
    // product, and a code without braces or one digit short as an invalid parameter.
    struct Case {
        const char* product;
        const char* attribute;
        DWORD size;
        UINT expected;
        DWORD length;  // after the call
    } cases[] = {
        {FIXTURE_PRODUCT64_CODE, "LocalPackage", 512, ERROR_SUCCESS, static_cast<DWORD>(cached.size())},
        {FIXTURE_PRODUCT64_CODE, "LocalPackage", static_cast<DWORD>(cached.size()), ERROR_MORE_DATA,
         static_cast<DWORD>(cached.size())},
        {FIXTURE_PRODUCT64_CODE, "NoSuchProperty", 512, ERROR_UNKNOWN_PROPERTY, 512},
        {FIXTURE_STATE_PRODUCT, "LocalPackage", 512, ERROR_UNKNOWN_PROPERTY, 512},
        {FIXTURE_PRODUCT32_CODE, "LocalPackage", 512, ERROR_UNKNOWN_PRODUCT, 512},
        {"3C71A0E4-5B2F-4D86-9E13-A7C4F2B96D05", "LocalPackage", 512, ERROR_INVALID_PARAMETER, 512},
        {"{3C71A0E4-5B2F-4D86-9E13-A7C4F2B96D0}", "LocalPackage", 512, ERROR_INVALID_PARAMETER, 512},
    };
    for (const Case& c : cases) {
        char value[512] = "untouched";
        DWORD length = c.size;
        EXPECT_EQ(c.expected, MsiGetProductInfoA(c.product, c.attribute, value, &length)) << c.product << c.attribute;
        EXPECT_EQ(c.length, length) << c.product << c.attribute;
        // On success the buffer holds the cached path; on any failure, ERROR_MORE_DATA included,
        // it keeps its marker.
        EXPECT_STREQ(c.expected == ERROR_SUCCESS ? cached.c_str() : "untouched", value) << c.product;
    }
    // A null buffer with length 0 asks for the size only, and the call succeeds.
    DWORD length = 0;
    EXPECT_EQ(ERROR_SUCCESS, MsiGetProductInfoA(FIXTURE_PRODUCT64_CODE, "LocalPackage", nullptr, &length));
    EXPECT_EQ(cached.size(), length);
}

TEST_F(MsiTest, EnumPatchesListsAppliedPatchesWithTransforms)
{
    const std::string product = kProduct64Packed;
    const std::string noTransforms = "11111111222233334444555555555555";
    const std::string registered = "22222222333344445555666666666666";
    // Listed patch, its transforms, its State: applied (1), superseded (2) or only registered (8).
    const std::vector<std::vector<std::string>> patches = {{noTransforms, "", "1"},
                                                           {kPatch64Packed, ":Fixture64;:#Fixture64", "1"},
                                                           {registered, ":Registered", "8"},
                                                           {kPatch32Packed, ":Fixture32", "2"}};
    // Builds one .reg text: the product key; its Patches subkey, whose Patches multi-string gives
    // the list order and whose per-patch values give each patch's transforms; and one UserData key
    // per patch holding its State dword.
    std::string reg = ProductReg(product, "");
    reg += "[" + std::string(kProductsKey) + product + "\\Patches]\n";
    reg += "\"Patches\"=" + RegMultiString({noTransforms, kPatch64Packed, registered, kPatch32Packed}) + "\n";
    for (const auto& patch : patches)
        reg += "\"" + patch[0] + "\"=\"" + patch[1] + "\"\n";
    reg += "\n";
    for (const auto& patch : patches)
        reg += "[" + std::string(kUserDataProductsKey) + product + "\\Patches\\" + patch[0] +
               "]\n\"State\"=dword:" + patch[2] + "\n\n";
    machine.AddReg(reg);

    // The applied and the superseded patch, in list order.
    char patch[39] = "";
    // The patch buffer's 39 bytes fit a braced 38-character GUID plus its zero.
    char transforms[64] = "";
    DWORD length = sizeof transforms;
    // noTransforms is applied but has no transforms, and registered is only registered, so index 0
    // is the 64-bit patch and index 1 the superseded 32-bit one.
    ASSERT_EQ(ERROR_SUCCESS, MsiEnumPatchesA(FIXTURE_PRODUCT64_CODE, 0, patch, transforms, &length));
    EXPECT_STREQ(FIXTURE_PATCH64_CODE, patch);
    EXPECT_STREQ(":Fixture64;:#Fixture64", transforms);
    EXPECT_EQ(std::strlen(":Fixture64;:#Fixture64"), length);
    length = sizeof transforms;
    ASSERT_EQ(ERROR_SUCCESS, MsiEnumPatchesA(FIXTURE_PRODUCT64_CODE, 1, patch, transforms, &length));
    EXPECT_STREQ(FIXTURE_PATCH32_CODE, patch);
    EXPECT_STREQ(":Fixture32", transforms);
    length = sizeof transforms;
    EXPECT_EQ(static_cast<UINT>(ERROR_NO_MORE_ITEMS),
              MsiEnumPatchesA(FIXTURE_PRODUCT64_CODE, 2, patch, transforms, &length));

    // 4 is too small for the 22-character transforms string, so the call returns ERROR_MORE_DATA
    // and sets the length to 22.
    length = 4;
    EXPECT_EQ(static_cast<UINT>(ERROR_MORE_DATA),
              MsiEnumPatchesA(FIXTURE_PRODUCT64_CODE, 0, patch, transforms, &length));
    EXPECT_EQ(std::strlen(":Fixture64;:#Fixture64"), length);

    length = sizeof transforms;
    // The 32-bit product is not registered; a malformed code and a null patch buffer are parameter
    // errors.
    EXPECT_EQ(static_cast<UINT>(ERROR_UNKNOWN_PRODUCT),
              MsiEnumPatchesA(FIXTURE_PRODUCT32_CODE, 0, patch, transforms, &length));
    EXPECT_EQ(static_cast<UINT>(ERROR_INVALID_PARAMETER), MsiEnumPatchesA("{nonsense}", 0, patch, transforms, &length));
    EXPECT_EQ(static_cast<UINT>(ERROR_INVALID_PARAMETER),
              MsiEnumPatchesA(FIXTURE_PRODUCT64_CODE, 0, nullptr, transforms, &length));
}

TEST_F(MsiTest, EnumPatchesOfAProductWithoutPatches)
{
    // A registered product with no Patches key has no index 0, so enumeration ends at once.
    machine.AddReg(ProductReg(kProduct64Packed, ""));
    char patch[39] = "";
    char transforms[64] = "";
    DWORD length = sizeof transforms;
    EXPECT_EQ(static_cast<UINT>(ERROR_NO_MORE_ITEMS),
              MsiEnumPatchesA(FIXTURE_PRODUCT64_CODE, 0, patch, transforms, &length));
}

}  // namespace
