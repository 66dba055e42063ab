// knifecase-assetgen <source assets dir> <build assets dir>: checks the data files, then draws every
// picture, synthesises every clip and copies the data files into the build's assets folder.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "content/assetgen/appicon.h"
#include "content/assetgen/knifeart.h"
#include "content/assetgen/pictures.h"
#include "content/assetgen/sounds.h"
#include "content/assetgen/wheelart.h"
#include "content/assetnames.h"
#include "content/catalogue.h"
#include "content/contentcheck.h"
#include "state/grades.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// The folders this program owns below the build's assets folder; each is rebuilt from scratch so no
// picture of a removed entry lingers in a picture set.
const char* const ownedFolders[] = {"Sprites", "Smokes", "RanksIco", "UI", "Sounds", content::dataFolder};

using Job = std::function<std::string()>; // returns an error message, empty on success

// Collects a message for each model with an unknown shape instead of stopping at the first.
// Patterns are left to CheckPatterns, because whether one can be drawn depends on the shape it is
// paired with.
std::vector<std::string> CheckLookKeywords(const content::Looks& looks) {
    std::vector<std::string> errors;
    for (const auto& [name, model] : looks.models)
        if (!IsKnownShape(model.shape))
            errors.push_back(std::string(content::looksFile) + ": model \"" + name + "\": shape \"" +
                             model.shape + "\" is not one the generator draws");
    return errors;
}

// Splits the display name into model and finish and joins their two looks. Both must have an entry
// in looks: at() throws std::out_of_range for a missing one, so this is called after main has
// stopped on the errors of the earlier checks.
ItemLook LookOf(const Knifes& knife, const content::Looks& looks) {
    std::string model, finish;
    content::SplitDisplayName(knife.weapName, model, finish);
    const content::ModelLook& modelLook = looks.models.at(model);
    const content::FinishLook& finishLook = looks.finishes.at(finish);
    ItemLook look;
    look.shape = modelLook.shape;
    look.handle = Hex(modelLook.handle);
    look.pattern = finishLook.pattern;
    for (const std::string& colour : finishLook.colours)
        look.colours.push_back(Hex(colour));
    look.statTrack = knife.statrack;
    look.seed = SeedOf(knife.weapName); // a twin shares its knife's pattern
    return look;
}

// Tests the shape and pattern pair of each knife through LookOf, so it inherits LookOf's
// precondition. A knife of unknown shape is passed over here, as CheckLookKeywords reports that
// under the model's name.
std::vector<std::string> CheckPatterns(const content::Content& content) {
    std::vector<std::string> errors;
    for (std::size_t i = 0; i < content.knifelist.size(); ++i) {
        const ItemLook look = LookOf(content.knifelist[i], content.looks);
        if (IsKnownShape(look.shape) && !IsKnownPattern(look.shape, look.pattern))
            errors.push_back(std::string(content::knifelistFile) + ": " +
                             content::DescribeEntry(i, content.knifelist[i]) + ": pattern \"" + look.pattern +
                             "\" of its finish cannot be drawn on a \"" + look.shape + "\"");
    }
    return errors;
}

// Nothing is drawn here: draw runs when a worker calls the job. The closure owns its path and draw
// function, so it can outlive the loop in Jobs that made it.
Job PictureJob(fs::path path, std::function<Image()> draw) {
    return [path = std::move(path), draw = std::move(draw)]() -> std::string {
        return WritePng(draw(), path.string()) ? "" : "cannot write " + path.string();
    };
}

// A picture drawn by name; a name without a drawing is an error.
Job NamedPictureJob(fs::path path, std::string name, bool (*draw)(const std::string&, Image&)) {
    return [path = std::move(path), name = std::move(name), draw]() -> std::string {
        // The 1 by 1 size is a placeholder. TabPicture, for one, assigns a whole new image of its
        // own size when it knows the name.
        Image image(1, 1);
        if (!draw(name, image)) return "no drawing for the picture " + name;
        return WritePng(image, path.string()) ? "" : "cannot write " + path.string();
    };
}

// The dearest knife a case can drop goes on its artwork.
const Knifes& Dearest(const content::CaseContent& one, const std::map<std::string, const Knifes*>& bySprite) {
    // Needs at least one name in one.weaps, and each must be a key of bySprite, since at() throws
    // otherwise. The comparison is strict, so on equal prices the earlier knife stays: prices 5,
    // 9, 9 give the second.
    const Knifes* best = nullptr;
    for (const std::string& name : one.weaps) {
        const Knifes* knife = bySprite.at(name);
        if (!best || knife->knifePrice > best->knifePrice) best = knife;
    }
    return *best;
}

// Builds the complete work list on the calling thread. The closures capture looks, indexes and
// paths by value, so running them needs neither content nor the local map below.
std::vector<Job> Jobs(const content::Content& content, const fs::path& out) {
    std::vector<Job> jobs;
    for (const Knifes& knife : content.knifelist) {
        const ItemLook look = LookOf(knife, content.looks);
        jobs.push_back(
            PictureJob(out / content::SpritePath(knife.SpriteName), [look] { return ItemPicture(look); }));
    }
    for (const state::Grade& grade : state::Grades()) {
        // Copies the index out so the closures hold a plain int rather than a reference to the
        // loop's grade.
        const int g = grade.index;
        jobs.push_back(PictureJob(out / content::SpritePath(std::string(grade.word)),
                                  [g] { return GradeBackground(g); }));
        jobs.push_back(PictureJob(out / content::SmokePath(std::string(grade.smokeDown)),
                                  [g] { return Smoke(g, false); }));
        jobs.push_back(
            PictureJob(out / content::SmokePath(std::string(grade.smokeUp)), [g] { return Smoke(g, true); }));
    }
    for (int rank = 1; rank <= content::rankIconCount; ++rank)
        jobs.push_back(PictureJob(out / content::RankIconPath(rank), [rank] { return RankIcon(rank); }));
    // Points into content.knifelist and is used only while this function runs. If two entries
    // share a sprite name, emplace keeps the first.
    std::map<std::string, const Knifes*> bySprite;
    for (const Knifes& knife : content.knifelist)
        bySprite.emplace(knife.SpriteName, &knife);
    for (std::size_t c = 0; c < content.cases.size(); ++c) {
        // The emblem is worked out now and copied into the job, so no pointer from bySprite
        // reaches a worker thread.
        const ItemLook emblem = LookOf(Dearest(content.cases[c], bySprite), content.looks);
        const int index = static_cast<int>(c);
        jobs.push_back(PictureJob(out / content::CaseArtworkPath(content.cases[c].artwork),
                                  [emblem, index] { return CaseArtwork(emblem, index); }));
    }
    for (const char* name : content::tabPictureNames)
        jobs.push_back(NamedPictureJob(out / content::TabPicturePath(name), name, TabPicture));
    for (const char* name : content::interfacePictureNames)
        jobs.push_back(NamedPictureJob(out / content::InterfacePicturePath(name), name, InterfacePicture));
    jobs.push_back(PictureJob(out / content::CoinPicturePath(), CoinPicture));
    jobs.push_back(PictureJob(out / content::AvatarPicturePath(), AvatarPicture));
    for (const char* name : content::clipNames) {
        const fs::path path = out / content::ClipPath(name);
        jobs.push_back([path, clip = std::string(name)]() -> std::string {
            // An empty sample list is how a clip name without a recipe shows itself, so it is
            // tested before anything is written.
            const std::vector<float> samples = SynthesiseClip(clip);
            if (samples.empty()) return "no recipe for the clip " + clip;
            return WriteWav(samples, path.string()) ? "" : "cannot write " + path.string();
        });
    }
    return jobs;
}

// Runs the jobs on a small pool of threads and returns their messages in the order the failures
// happened, which can differ between runs. A failed job does not stop the rest. Jobs must report
// trouble through their returned string, because an exception leaving a std::thread ends the
// program.
std::vector<std::string> RunJobs(const std::vector<Job>& jobs) {
    std::atomic<std::size_t> next = 0;
    std::mutex lock;
    std::vector<std::string> errors;
    auto work = [&] {
        // The atomic next++ hands each index to exactly one worker. With 3 jobs and 2 workers, 0,
        // 1 and 2 are each taken once, then the workers draw 3 and 4 and leave.
        for (std::size_t i = next++; i < jobs.size(); i = next++)
            if (std::string error = jobs[i](); !error.empty()) {
                // Taken just for a failure, so successful jobs run without waiting for each other.
                std::lock_guard guard(lock);
                errors.push_back(error);
            }
    };
    // hardware_concurrency may return 0 when the count is unknown, so at least one worker is
    // forced: 0 gives 1, 8 gives 8, 64 gives 16.
    const unsigned count = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < count; ++t)
        threads.emplace_back(work);
    // The workers use next, lock, errors and jobs by reference, so all must be joined before this
    // function returns.
    for (std::thread& thread : threads)
        thread.join();
    return errors;
}

// Deletes the owned folders below out, then creates the parent folder of each expected file, so
// that the jobs can open their files without making folders from several threads. Anything else in
// out is left alone.
bool PrepareFolders(const fs::path& out, const content::Content& content) {
    std::error_code error;
    for (const char* folder : ownedFolders)
        fs::remove_all(out / folder, error);
    for (const std::string& file : content::ExpectedAssetFiles(content)) {
        fs::create_directories((out / file).parent_path(), error);
        // The error code is tested rather than the return value, because create_directories also
        // returns false for a folder that already exists.
        if (error) {
            std::cerr << "knifecase-assetgen: cannot create " << (out / file).parent_path() << ": "
                      << error.message() << "\n";
            return false;
        }
    }
    return true;
}

// Stops at the first file that fails, leaving those already copied in place.
bool CopyData(const fs::path& source, const fs::path& out) {
    for (const char* file : content::dataFiles) {
        std::error_code error;
        fs::copy_file(source / file, out / content::dataFolder / file, fs::copy_options::overwrite_existing,
                      error);
        if (error) {
            std::cerr << "knifecase-assetgen: cannot copy " << file << ": " << error.message() << "\n";
            return false;
        }
    }
    return true;
}

// Returns the exit status so that main can print and leave in one statement.
int Fail(const std::vector<std::string>& errors) {
    for (const std::string& error : errors)
        std::cerr << "knifecase-assetgen: " << error << "\n";
    return 1;
}

} // namespace

// Exit status is 2 for wrong usage, 1 for bad data or a failed write, and 0 on success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: knifecase-assetgen <source assets dir> <build assets dir>\n";
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const fs::path source = argv[1], out = argv[2];
    content::Loaded loaded = content::LoadContent(source);
    if (!loaded.errors.empty()) return Fail(loaded.errors);
    // The findings of both checks are gathered before leaving, so one run reports them together.
    std::vector<std::string> errors = content::CheckContent(loaded.content);
    for (std::string& error : CheckLookKeywords(loaded.content.looks))
        errors.push_back(std::move(error));
    if (!errors.empty()) return Fail(errors);
    // Has to wait for the checks above, since it looks up every knife's model and finish with
    // at().
    if (errors = CheckPatterns(loaded.content); !errors.empty()) return Fail(errors);

    // The first step that deletes anything. Data errors have returned by now, so they leave the
    // previous output as it was.
    if (!PrepareFolders(out, loaded.content)) return 1;
    // Sets global variables of the PNG writer, so it has to come before RunJobs starts threads
    // that read them.
    SetUpPngWriter();
    const std::vector<Job> jobs = Jobs(loaded.content, out);
    if (errors = RunJobs(jobs); !errors.empty()) return Fail(errors);
    if (std::string error = WriteAppIcons(out); !error.empty()) return Fail({error});
    if (!CopyData(source, out)) return 1;

    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    std::cout << "knifecase-assetgen: " << jobs.size() << " pictures and clips in " << elapsed.count()
              << " ms\n";
    return 0;
}
