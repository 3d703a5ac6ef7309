// The learning-tree file: records, links and the walks over them.

#include "learn/lrntree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "board/filelock.h"
#include "learn/treecheck.h"

namespace {

char treeFileName[512] = "zarvell.tre";
int writesAllowed = -1;
int shortLockWaitMs = TREE_LOCK_WAIT_MS;
// Said once a process: a write that failed, and a lock that another
// process held past the wait of a short operation.
bool writeFailed = false;
bool busySaid = false;

void ReportWriteFailure(int error) {
    if (writeFailed) return;
    writeFailed = true;
    std::fprintf(stderr,
                 "\n*** Learning tree file '%s' cannot be written (%s); nothing more is learned "
                 "in this run.\n",
                 treeFileName, std::strerror(error));
}

// The whole-file check of the tree (treecheck.h), made before the process
// first writes into it and kept for as long as the file is the one this process
// last saw: the same file, length and modification time. The process's own
// writes keep a sound file sound and carry the check over to the file they
// leave, so later operations cost one stat.
struct LinkCheck {
    bool known = false;
    bool sound = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t length = 0;
    timespec modified = {};
    // The last file found sound, whatever happened to it since.
    bool soundOnce = false;
    dev_t soundDevice = 0;
    ino_t soundInode = 0;
    off_t soundLength = 0;
};
LinkCheck linkCheck;

bool StatTreeFile(FILE* file, struct stat& status) {
    return file && std::fflush(file) == 0 && fstat(fileno(file), &status) == 0;
}

bool CheckedFileIs(const struct stat& status) {
    return linkCheck.known && linkCheck.device == status.st_dev &&
           linkCheck.inode == status.st_ino && linkCheck.length == status.st_size &&
           linkCheck.modified.tv_sec == status.st_mtim.tv_sec &&
           linkCheck.modified.tv_nsec == status.st_mtim.tv_nsec;
}

void RememberLinkCheck(FILE* file, bool sound) {
    struct stat status;
    linkCheck.known = StatTreeFile(file, status);
    linkCheck.sound = sound;
    linkCheck.device = status.st_dev;
    linkCheck.inode = status.st_ino;
    linkCheck.length = status.st_size;
    linkCheck.modified = status.st_mtim;
    if (linkCheck.known && sound) {
        linkCheck.soundOnce = true;
        linkCheck.soundDevice = status.st_dev;
        linkCheck.soundInode = status.st_ino;
        linkCheck.soundLength = status.st_size;
    }
}

// The file is the one this process last found sound, grown or changed in
// place since (by another process of this program, which checks it before it
// writes), not cut short or replaced.
bool FoundSoundBefore(FILE* file) {
    struct stat status;
    return linkCheck.soundOnce && StatTreeFile(file, status) &&
           status.st_dev == linkCheck.soundDevice && status.st_ino == linkCheck.soundInode &&
           status.st_size >= linkCheck.soundLength;
}

// After the process changed the file: the check carries over to the file the
// change leaves when the file was sound and the change kept it so, and is
// forgotten otherwise.
void CarryLinkCheck(FILE* file, bool keptSound) {
    if (linkCheck.known && linkCheck.sound && keptSound)
        RememberLinkCheck(file, true);
    else
        linkCheck.known = false;
}

// A link of a tree of count records: -1 (none) or a record other than record
// 0, which heads the root chain and is never linked to.
bool LinkFits(int32_t link, int32_t count) { return link == -1 || (link >= 1 && link < count); }

bool LinksFit(const LearnBranch& branch, int32_t count) {
    return LinkFits(branch.child, count) && LinkFits(branch.sibling, count);
}

// Reads the first count records of the file in order and hands each to
// take; false when one cannot be read or take refuses it.
template <class Take>
bool ReadEveryRecord(FILE* file, int32_t count, Take take) {
    if (std::fseek(file, 0, SEEK_SET) != 0) return false;
    uint8_t bytes[LEARN_BRANCH_FILE_SIZE];
    for (int32_t index = 0; index < count; ++index) {
        if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
        LearnBranch branch;
        DecodeBranch(bytes, branch);
        if (!take(branch)) return false;
    }
    return true;
}

void PutInt32(uint8_t* at, int32_t value) {
    const uint32_t u = uint32_t(value);
    at[0] = uint8_t(u);
    at[1] = uint8_t(u >> 8);
    at[2] = uint8_t(u >> 16);
    at[3] = uint8_t(u >> 24);
}

int32_t GetInt32(const uint8_t* at) {
    const uint32_t u = uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) |
                       (uint32_t(at[3]) << 24);
    return int32_t(u);
}

}  // namespace

void SetLearnTreeFileName(const char* name) {
    std::snprintf(treeFileName, sizeof treeFileName, "%s", name);
    ForgetTreeLinkCheck();
}

void ForgetTreeLinkCheck() {
    linkCheck.known = false;
    linkCheck.soundOnce = false;
}

const char* LearnTreeFileName() { return treeFileName; }

void SetTreeWriteLimit(int writes) {
    writesAllowed = writes;
    if (writes < 0) writeFailed = false;
}

bool TreeWritesFailed() { return writeFailed; }

void SetTreeLockWait(int milliseconds) {
    shortLockWaitMs = milliseconds;
    busySaid = false;
}

void EncodeBranch(const LearnBranch& branch, uint8_t bytes[LEARN_BRANCH_FILE_SIZE]) {
    bytes[0] = branch.move.source;
    bytes[1] = branch.move.dest;
    const uint16_t score = uint16_t(branch.move.score);
    bytes[2] = uint8_t(score);
    bytes[3] = uint8_t(score >> 8);
    PutInt32(bytes + 4, branch.searchTime);
    PutInt32(bytes + 8, branch.winBalance);
    PutInt32(bytes + 12, branch.child);
    PutInt32(bytes + 16, branch.sibling);
    PutInt32(bytes + 20, branch.nodesEvaluated);
    PutInt32(bytes + 24, branch.useCount);
    PutInt32(bytes + 28, branch.reserved[0]);
    PutInt32(bytes + 32, branch.reserved[1]);
}

void DecodeBranch(const uint8_t bytes[LEARN_BRANCH_FILE_SIZE], LearnBranch& branch) {
    branch.move.source = bytes[0];
    branch.move.dest = bytes[1];
    branch.move.score = Score(uint16_t(bytes[2] | (bytes[3] << 8)));
    branch.searchTime = GetInt32(bytes + 4);
    branch.winBalance = GetInt32(bytes + 8);
    branch.child = GetInt32(bytes + 12);
    branch.sibling = GetInt32(bytes + 16);
    branch.nodesEvaluated = GetInt32(bytes + 20);
    branch.useCount = GetInt32(bytes + 24);
    branch.reserved[0] = GetInt32(bytes + 28);
    branch.reserved[1] = GetInt32(bytes + 32);
}

bool BranchMatches(const LearnBranch& branch, Move move) { return branch.move.SameMove(move); }

// ---------------------------------------------------------------------------
// Record level

LearnTree::~LearnTree() { CloseTreeFile(); }

void LearnTree::CloseHandle() {
    DropMemoryCopy();
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
}

void LearnTree::CloseTreeFile() {
    CloseHandle();
    UnlockTree();
}

bool LearnTree::OpenTreeFile() {
    CloseHandle();
    file = std::fopen(treeFileName, "r+b");
    return file != nullptr;
}

bool LearnTree::LockTree(bool create) {
    if (lockFd >= 0) {
        // Still the file under the name (a test may have put another there).
        struct stat locked, named;
        if (fstat(lockFd, &locked) == 0 && stat(treeFileName, &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
            return true;
        UnlockTree();
    }
    // Made here when missing, never emptied: two processes that both find
    // no file make one file and take turns writing it.
    const int flags = O_RDWR | (create ? O_CREAT : 0);
    bool busy = false;
    lockFd = OpenLocked(treeFileName, flags, true, wholeRun ? 0 : shortLockWaitMs, &busy);
    if (lockFd < 0 && busy) {
        char holder[96];
        const int probe = open(treeFileName, O_RDONLY | O_CLOEXEC);
        if (probe >= 0) {
            DescribeLockHolder(probe, holder, sizeof holder);
            close(probe);
        } else {
            std::snprintf(holder, sizeof holder, "another process");
        }
        if (wholeRun) {
            std::fprintf(stderr,
                         "\n*** Learning tree file '%s' is in use by %s; waiting until it is "
                         "done.\n",
                         treeFileName, holder);
            lockFd = OpenLocked(treeFileName, flags, true, -1, &busy);
        } else if (!busySaid) {
            busySaid = true;
            std::fprintf(stderr,
                         "\n*** Learning tree file '%s' is in use by %s; what this program "
                         "learns while it is held is not stored.\n",
                         treeFileName, holder);
        }
    }
    if (lockFd < 0 && !busy && create) ReportWriteFailure(errno);
    return lockFd >= 0;
}

void LearnTree::UnlockTree() {
    if (lockFd < 0) return;
    close(lockFd);
    lockFd = -1;
}

long LearnTree::FileLength() {
    if (!file || std::fflush(file) != 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    return std::ftell(file);
}

bool LearnTree::ReadBranch(int32_t index, LearnBranch& branch) {
    if (!file || index < 0) return false;
    if (held) {
        if (size_t(index) >= heldRecords.size()) return false;
        branch = heldRecords[size_t(index)];
        return true;
    }
    if (std::fseek(file, long(index) * LEARN_BRANCH_FILE_SIZE, SEEK_SET) != 0) return false;
    uint8_t bytes[LEARN_BRANCH_FILE_SIZE];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    DecodeBranch(bytes, branch);
    return true;
}

bool LearnTree::WriteBranch(int32_t index, const LearnBranch& branch) {
    if (!file || index < 0) return false;
    uint8_t bytes[LEARN_BRANCH_FILE_SIZE];
    EncodeBranch(branch, bytes);
    if (writesAllowed == 0) {
        // The full disk of the tests: a record written past the end keeps
        // its first bytes, as a disk that fills up in the middle of it does.
        const long at = long(index) * LEARN_BRANCH_FILE_SIZE;
        if (FileLength() <= at && std::fseek(file, at, SEEK_SET) == 0) {
            std::fwrite(bytes, 1, PARTIAL_WRITE_BYTES, file);
            std::fflush(file);
            DropMemoryCopy();
        }
        ReportWriteFailure(ENOSPC);
        return false;
    }
    if (writesAllowed > 0) --writesAllowed;
    if (std::fseek(file, long(index) * LEARN_BRANCH_FILE_SIZE, SEEK_SET) != 0) {
        ReportWriteFailure(errno);
        return false;
    }
    // A full disk often shows only when the buffer goes out, so the flush is
    // part of the write.
    errno = 0;
    const bool ok = std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
    if (std::fflush(file) != 0 || !ok) {
        const int error = errno != 0 ? errno : EIO;
        // What the file holds at the index is not known any more; the
        // stream's error is cleared so that the cut of the partial record
        // can still be tried by a later run.
        std::clearerr(file);
        DropMemoryCopy();
        ReportWriteFailure(error);
        return false;
    }
    // A sound file stays sound when the record's links fit the file it
    // leaves; the check then holds for that file too.
    const int32_t count = index < recordCount ? recordCount : index + 1;
    CarryLinkCheck(file, LinksFit(branch, count));
    if (held) {
        if (size_t(index) < heldRecords.size())
            heldRecords[size_t(index)] = branch;
        else if (size_t(index) == heldRecords.size())
            heldRecords.push_back(branch);
        else
            DropMemoryCopy();
    }
    return true;
}

int32_t LearnTree::AppendBranch(const LearnBranch& branch) {
    // The new record goes where the tail of the unfinished write stands, so
    // the tail is cut off first; no damage was found before a write.
    if (partialTail) {
        partialTail = false;
        CutPartialRecord();
    }
    const long length = FileLength();
    if (length < 0) return -1;
    if (length % LEARN_BRANCH_FILE_SIZE != 0) {
        ReportDamage();
        return -1;
    }
    if (length / LEARN_BRANCH_FILE_SIZE >= INT32_MAX) return -1;
    const int32_t index = int32_t(length / LEARN_BRANCH_FILE_SIZE);
    if (!WriteBranch(index, branch)) return -1;
    recordCount = index + 1;
    return index;
}

bool LearnTree::LinkBranch(int32_t parent, int32_t index, LearnBranch& branch) {
    if (parent == -1 && index == 0) return true;  // the first record is the whole root chain
    // The new record is written with its sibling link before the parent
    // points at it, so a failure between the two writes leaves the tree as it
    // was (the new record merely unreachable) instead of cutting off the
    // rest of the chain.
    const int32_t host = parent == -1 ? 0 : parent;
    LearnBranch hostBranch;
    if (!ReadBranch(host, hostBranch)) return false;
    int32_t& hostLink = parent == -1 ? hostBranch.sibling : hostBranch.child;
    branch.sibling = hostLink;
    if (!WriteBranch(index, branch)) return false;
    hostLink = index;
    return WriteBranch(host, hostBranch);
}

// ---------------------------------------------------------------------------
// Damage and walks

void LearnTree::BeginOperation() {
    if (operationDepth++ == 0) damaged = false;
}

void LearnTree::EndOperation() {
    if (--operationDepth > 0) return;
    if (partialTail) {
        partialTail = false;
        // A file the operation found damaged is left exactly as it was.
        if (!damaged) CutPartialRecord();
    }
    // Another process may have the file until this one's next operation.
    if (!wholeRun && !held) UnlockTree();
}

void LearnTree::ReportDamage() {
    if (damaged) return;
    damaged = true;
    std::fprintf(stderr, "\n*** Learning tree file '%s' is damaged; it is left as it is.\n",
                 treeFileName);
}

bool LearnTree::OpenForOperation(bool create, bool reading) {
    if (damaged) return false;
    if (held) {
        recordCount = int32_t(heldRecords.size());
        return true;
    }
    // The file is locked first (and made, when it is to be, without ever
    // emptying one that another process made meanwhile), then opened.
    if (!LockTree(create)) return false;
    if (!OpenTreeFile()) {
        if (create) ReportWriteFailure(errno);
        return false;
    }
    const long length = FileLength();
    if (length < 0) {
        CloseTreeFile();
        return false;
    }
    if (length / LEARN_BRANCH_FILE_SIZE > long(INT32_MAX)) {
        ReportDamage();
        return false;
    }
    recordCount = int32_t(length / LEARN_BRANCH_FILE_SIZE);
    if (length % LEARN_BRANCH_FILE_SIZE != 0) {
        // A record is linked only once it is written whole, so a partial
        // last record that no link reaches is a write that did not finish
        // (a full disk, a crash): the operation reads the whole records and
        // the tail is cut off when it ends, unless it finds damage.
        if (!CheckWholeFile()) {
            ReportDamage();
            return false;
        }
        RememberLinkCheck(file, true);
        partialTail = true;
    } else if (!(reading && FoundSoundBefore(file)) && !FileChecked()) {
        ReportDamage();
        return false;
    }
    return true;
}

namespace {

// The records of the file, read once in order for the check.
class RecordsInMemory : public TreeRecordSource {
public:
    int64_t Count() const override { return int64_t(records.size()); }
    bool Read(int32_t index, LearnBranch& branch) override {
        if (index < 0 || size_t(index) >= records.size()) return false;
        branch = records[size_t(index)];
        return true;
    }
    std::vector<LearnBranch> records;
};

// Only the verdict: the walk ends at the first damage.
class DamageFound : public TreeCheckReport {
public:
    void Problem(const std::string&) override { found = true; }
    bool Enough() const override { return found; }
    bool found = false;
};

}  // namespace

bool LearnTree::CheckWholeFile() {
    RecordsInMemory records;
    records.records.reserve(size_t(recordCount));
    if (!ReadEveryRecord(file, recordCount, [&records](const LearnBranch& branch) {
            records.records.push_back(branch);
            return true;
        }))
        return false;
    DamageFound damage;
    CheckTreeRecords(records, damage);
    return !damage.found;
}

bool LearnTree::FileChecked() {
    struct stat status;
    if (StatTreeFile(file, status) && CheckedFileIs(status)) return linkCheck.sound;
    const bool sound = CheckWholeFile();
    RememberLinkCheck(file, sound);
    return sound;
}

void LearnTree::CutPartialRecord() {
    const long length = FileLength();
    const long whole = length - length % LEARN_BRANCH_FILE_SIZE;
    // A record written over the tail since the file was opened made it whole.
    if (length < 0 || whole == length) return;
    if (ftruncate(fileno(file), off_t(whole)) != 0) {
        linkCheck.known = false;
        return;  // the next operation meets the same tail and tries again
    }
    std::fprintf(stderr,
                 "\n*** Learning tree file '%s' ended in a partial record, left by a write that "
                 "did not finish (a full disk or a crash); its last %ld bytes were cut off, and "
                 "the tree is whole again.\n",
                 treeFileName, length - whole);
    // Only the tail no link reaches is gone.
    CarryLinkCheck(file, true);
}

void LearnTree::DropMemoryCopy() {
    held = false;
    heldRecords.clear();
    heldRecords.shrink_to_fit();
}

bool LearnTree::HoldInMemory(bool create) {
    // No other process may change the file while this one reads its copy.
    WriteForWholeRun();
    TreeOperation operation(*this);
    DropMemoryCopy();
    if (!OpenForOperation(create)) return false;
    std::vector<LearnBranch> records;
    records.reserve(static_cast<size_t>(recordCount));
    const bool read = ReadEveryRecord(file, recordCount, [&records](const LearnBranch& branch) {
        records.push_back(branch);
        return true;
    });
    if (!read) return false;
    heldRecords.swap(records);
    held = true;
    return true;
}

bool LearnTree::ReadEveryBranch(const std::function<bool(const LearnBranch&)>& take) {
    if (held) {
        for (const LearnBranch& branch : heldRecords)
            if (!take(branch)) return false;
        return true;
    }
    if (file == nullptr) return false;
    return ReadEveryRecord(file, recordCount, take);
}

bool LearnTree::FollowLink(Walk& walk, int32_t index, LearnBranch& branch) {
    if (damaged) return false;
    // Record 0 is the head of the root chain and is never the target of a
    // link, so links are -1 or 1 .. count - 1; the root walk asks for 0.
    if (index < 0 || index >= recordCount) {
        ReportDamage();
        return false;
    }
    // A sound walk visits every record at most once; more steps than records
    // can only come from a loop.
    if (++walk.steps > recordCount || !ReadBranch(index, branch)) {
        ReportDamage();
        return false;
    }
    if (!LinksFit(branch, recordCount)) {
        ReportDamage();
        return false;
    }
    return true;
}

bool LearnTree::WalkPath(Walk& walk, const ChessBoard& board, int plies, int32_t path[], int& found,
                         int32_t& chain) {
    found = 0;
    // An empty tree has no root chain.
    chain = recordCount == 0 ? -1 : 0;
    for (int i = 0; i < plies; ++i) {
        if (chain == -1) return true;
        const Move played = board.GetPastMove(i);
        LearnBranch branch;
        int32_t index = chain;
        for (;;) {
            if (!FollowLink(walk, index, branch)) return false;
            if (BranchMatches(branch, played)) break;
            index = branch.sibling;
            if (index == -1) {
                chain = -1;
                return true;
            }
        }
        // A record met twice on one path is a loop through child links.
        for (int k = 0; k < i; ++k) {
            if (path[k] == index) {
                ReportDamage();
                return false;
            }
        }
        path[i] = index;
        found = i + 1;
        chain = branch.child;
    }
    return true;
}
