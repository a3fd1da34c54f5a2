// Runs of the built program that end at, or pass, the patch's target and applied checks.
#include "PatchRegistry.h"
#include "RunUpdate.h"
#include "TestMachine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace installer_test;

namespace {

// Settings writes this as Install.dat's Title; ExpectOutcome expects kCaption on the first box of
// every run.
const char kTitle[] = "試験製品";
const char kCaption[] = "試験製品 インストール";
// These are the two texts a run can end with; ExpectOutcome compares them whole, trailing newline
// included, against the only box shown.
const char kNoProductText[] = "アップデート対象の製品が存在しません。\n\nセットアップを終了します。\n";
const char kAppliedText[] = "試験製品はすでに適用済です。\n\nセットアップを終了します。\n";
const unsigned kWarning = 0x30;        // MB_OK | MB_ICONWARNING
const unsigned kPatchQuestion = 0x24;  // MB_YESNO | MB_ICONQUESTION
// RegistrationReadableButNotFullyOpen limits the product key to this access, which is enough to
// read it, yet the run still ends with NoProduct.
const unsigned kReadAccess = 0x20019;  // KEY_READ

// The tests register this code for the product and list it in Install.dat; the cases show that
// only the exact 32 characters match, letter case aside.
const char kPackageCode[] = "0B1A2C3D4E5F60718293A4B5C6D7E8F9";
const char kBuildVer[] = "1.30.2305";  // 0x011E0901
// Registration and Installed write their values under this per-machine product key.
const std::string kProductKey = std::string(kProductsKey) + kProduct64Packed;

// GoesOn means the run reached the patch question; the other two mean it ended at a single warning
// box.
enum Outcome { GoesOn, NoProduct, AlreadyApplied };

// A machine with the 64-bit edition installed and its update media in a folder of the Z: drive.
class PatchRun {
public:
    // m_media's initializer calls m_machine.Root(), so m_machine must stay declared before
    // m_media.
    PatchRun() : m_media(m_machine.Root() + "/media")
    {
        m_machine.AddReg(UninstallEntry(kView64, FIXTURE_PRODUCT64_CODE));
        std::filesystem::create_directories(m_media + "/64");
        // ExpectOutcome runs this copy, which sits beside the 64 folder that Settings and Patch
        // fill.
        m_program = PlaceUpdateCopy(m_media);
    }

    TestMachine& Machine() { return m_machine; }

    // The codes are written as given, so cases can list several joined by '/' or with blanks; each
    // line ends in CRLF.
    void Settings(const std::string& packageCodes, const std::string& buildVer = kBuildVer)
    {
        // The temporary stream is flushed and closed at the end of this statement, before any run
        // starts.
        std::ofstream(m_media + "/64/Install.dat", std::ios::binary)
            << "[Install]\r\nTitle=" << kTitle << "\r\nBuildVer=" << buildVer << "\r\nPackageCode=" << packageCodes
            << "\r\n";
    }

    void Patch(const std::string& fixture)
    {
        // copy_file without options throws when patch.msp already exists, so each PatchRun can
        // take only one patch.
        std::filesystem::copy_file(FixtureHostPath(fixture), m_media + "/64/patch.msp");
    }
    // This puts a folder where the patch file should be; PatchFileThatIsAFolder expects it to end
    // with NoProduct.
    void PatchFolder() { std::filesystem::create_directories(m_media + "/64/patch.msp"); }

    // Runs the program, declining the patch if it is offered, and checks how the run ended.
    void ExpectOutcome(Outcome outcome)
    {
        UpdateRun run;
        run.program = m_program;
        // Declines the patch question, which is the first box in a GoesOn run.
        run.answers = "no";
        // Every outcome, the warning endings included, must exit with code 0.
        ASSERT_EQ(0, RunUpdate(m_machine.Root(), run));
        const std::vector<TranscriptRecord> boxes = m_machine.Transcript();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(kCaption, boxes[0].caption);
        if (outcome == GoesOn) {
            EXPECT_EQ(kPatchQuestion, boxes[0].style) << boxes[0].text;
        } else {
            // An ending run must show that warning and nothing else.
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ(outcome == NoProduct ? kNoProductText : kAppliedText, boxes[0].text);
            EXPECT_EQ(kWarning, boxes[0].style);
        }
        // Whatever the end, the temporary copy of Install.dat is gone.
        for (const std::string& name : m_machine.TempFolderEntries())
            EXPECT_NE(0u, name.rfind("tmp", 0)) << name;
    }

private:
    TestMachine m_machine;
    std::string m_media;
    std::string m_program;
};

std::string Registration(const std::string& values)
{
    return RegKey(kProductKey, values);
}

TEST(PatchTargetRunTest, RegisteredPackageMustBeListed)
{
    struct Case {
        const char* name;
        std::string registration;
        std::string listed;
        Outcome outcome;
    };
    const std::string registered = "\"PackageCode\"=\"" + std::string(kPackageCode) + "\"";
    // Going by the expected outcomes, listed codes match regardless of case and may be any entry
    // of a '/' list. Blanks around a code, the braced GUID form, an empty or non-string registered
    // value, an empty list and a missing key all give NoProduct.
    const Case cases[] = {
        {"listed", registered, kPackageCode, GoesOn},
        {"listed in lower case", registered, "0b1a2c3d4e5f60718293a4b5c6d7e8f9", GoesOn},
        {"second of two listed", registered, "1B1A2C3D4E5F60718293A4B5C6D7E8F9/" + std::string(kPackageCode), GoesOn},
        {"blanks beside", registered, "1B1A2C3D4E5F60718293A4B5C6D7E8F9/ " + std::string(kPackageCode) + " /2B",
         NoProduct},
        {"braced form", registered, "{D3C2A1B0-F5E4-1706-2839-4A5B6C7D8E9F}", NoProduct},
        {"empty registered code", "\"PackageCode\"=\"\"", kPackageCode, NoProduct},
        {"code of type REG_EXPAND_SZ", "\"PackageCode\"=hex(2):30,00,42,00,00,00", "0B", NoProduct},
        {"nothing listed", registered, "", NoProduct},
        {"target not registered", "", kPackageCode, NoProduct},
    };
    // Each case builds a fresh PatchRun, so no registration or media carries over; SCOPED_TRACE
    // names the failing case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatchRun run;
        // An empty registration adds no product key at all, which is the "target not registered"
        // case.
        if (!c.registration.empty())
            run.Machine().AddReg(Registration(c.registration));
        run.Settings(c.listed);
        run.Patch("patch64.msp");
        run.ExpectOutcome(c.outcome);
    }
}

TEST(PatchTargetRunTest, RegistrationReadableButNotFullyOpen)
{
    PatchRun run;
    run.Machine().AddReg(Registration("\"PackageCode\"=\"" + std::string(kPackageCode) + "\""));
    run.Machine().AddAccessRule(kProductKey, kReadAccess);
    run.Settings(kPackageCode);
    run.Patch("patch64.msp");
    run.ExpectOutcome(NoProduct);
}

TEST(PatchTargetRunTest, PatchFileThatIsAFolder)
{
    PatchRun run;
    run.Machine().AddReg(Registration("\"PackageCode\"=\"" + std::string(kPackageCode) + "\""));
    run.Settings(kPackageCode);
    run.PatchFolder();
    run.ExpectOutcome(NoProduct);
}

// The registration of the 64-bit product with the given version and applied patches.
std::string Installed(const char* version, const std::vector<std::string>& appliedPatches = {})
{
    // Version is written as a dword in hex digits, so Installed("011e0901") equals kBuildVer's
    // 0x011E0901 and the run goes on.
    return Registration("\"PackageCode\"=\"" + std::string(kPackageCode) + "\"\n\"Version\"=dword:" + version) +
           AppliedPatchesReg(kProduct64Packed, appliedPatches);
}

TEST(PatchAppliedRunTest, AppliedPatchOrNewerProductEndsTheRun)
{
    struct Case {
        const char* name;
        const char* patch;
        std::string registration;
        const char* buildVer;
        Outcome outcome;
    };
    // Applied patches are matched with exact letter case, and only an installed version above
    // BuildVer ends the run. "1.30" has fewer than three fields, so it converts to 0 and even
    // version 1 is above it.
    const Case cases[] = {
        {"patch applied", "patch64.msp", Installed("011e0800", {kPatch64Packed}), kBuildVer, AlreadyApplied},
        {"applied code in other letter case", "patch64-lower.msp", Installed("011e0800", {kPatch64Packed}), kBuildVer,
         GoesOn},
        {"installed version above", "patch64.msp", Installed("011e0902"), kBuildVer, AlreadyApplied},
        {"installed version equal", "patch64.msp", Installed("011e0901"), kBuildVer, GoesOn},
        {"installed major version 128", "patch64.msp", Installed("80000000"), kBuildVer, AlreadyApplied},
        {"build version above major 128", "patch64.msp", Installed("80000000"), "129.0.0", GoesOn},
        {"no build version", "patch64.msp", Installed("00000001"), "1.30", AlreadyApplied},
        // Without its own code the patch is never found applied; the version still decides.
        {"patch without its own code, version above", "patch64-nocode.msp", Installed("011e0902", {kPatch64Packed}),
         kBuildVer, AlreadyApplied},
        {"patch without its own code, version equal", "patch64-nocode.msp", Installed("011e0901", {kPatch64Packed}),
         kBuildVer, GoesOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatchRun run;
        run.Machine().AddReg(c.registration);
        run.Settings(kPackageCode, c.buildVer);
        run.Patch(c.patch);
        run.ExpectOutcome(c.outcome);
    }
}

// A per-user Version above every per-machine one never ends the run; only the per-machine key's
// Version is compared.
TEST(PatchAppliedRunTest, PerMachineVersionDecidesOverPerUser)
{
    struct Case {
        const char* name;
        const char* machineVersion;  // null: the per-machine key has no Version
        Outcome outcome;
    };
    const Case cases[] = {
        {"per-machine version equal", "011e0901", GoesOn},
        {"per-machine version above", "011e0902", AlreadyApplied},
        {"no per-machine version", nullptr, GoesOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatchRun run;
        run.Machine().AddReg(c.machineVersion ? Installed(c.machineVersion)
                                              : Registration("\"PackageCode\"=\"" + std::string(kPackageCode) + "\""));
        // The per-user key's Version of 02000000 is higher than each per-machine value used here.
        run.Machine().AddReg(RegKey(std::string(kUserProductsKey) + kProduct64Packed, "\"Version\"=dword:02000000"));
        run.Settings(kPackageCode);
        run.Patch("patch64.msp");
        run.ExpectOutcome(c.outcome);
    }
}

}  // namespace
