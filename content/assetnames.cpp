// The layout of the built assets folder.
#include "content/assetnames.h"

#include "state/grades.h"

namespace content {

// Turns names into paths relative to the assets folder and lists the files a given content needs.
// The path functions fix folder and extension in one place, and ExpectedAssetFiles builds its list
// through them, so a changed folder reaches both. Names are joined in as they are, without any
// check.
std::string SpritePath(const std::string& name) {
    return "Sprites/" + name + ".png";
}
std::string SmokePath(const std::string& name) {
    return "Smokes/" + name + ".png";
}
std::string RankIconPath(int rank) {
    return "RanksIco/" + std::to_string(rank) + ".png";
}
std::string CaseArtworkPath(const std::string& name) {
    return "UI/Cases/" + name + ".png";
}
std::string TabPicturePath(const std::string& name) {
    return "UI/Tabs/" + name + ".png";
}
std::string InterfacePicturePath(const std::string& name) {
    return "UI/" + name + ".png";
}
std::string CoinPicturePath() {
    return "UI/coin.png";
}
std::string AvatarPicturePath() {
    return "UI/avatar.png";
}
std::string ClipPath(const std::string& name) {
    return "Sounds/" + name + ".wav";
}

// Combines the content's own names with the fixed name tables. Duplicates stay in: two knives with
// the same SpriteName, or two cases sharing an artwork, list that path twice, so the size of the
// result is not a count of distinct files.
std::vector<std::string> ExpectedAssetFiles(const Content& content) {
    std::vector<std::string> files;
    for (const Knifes& knife : content.knifelist)
        files.push_back(SpritePath(knife.SpriteName));
    for (const state::Grade& grade : state::Grades()) {
        files.push_back(SpritePath(std::string(grade.word)));
        files.push_back(SmokePath(std::string(grade.smokeDown)));
        files.push_back(SmokePath(std::string(grade.smokeUp)));
    }
    // Ranks count from 1, so the icons run from 1.png to 18.png.
    for (int rank = 1; rank <= rankIconCount; ++rank)
        files.push_back(RankIconPath(rank));
    for (const CaseContent& one : content.cases)
        files.push_back(CaseArtworkPath(one.artwork));
    for (const char* name : tabPictureNames)
        files.push_back(TabPicturePath(name));
    for (const char* name : interfacePictureNames)
        files.push_back(InterfacePicturePath(name));
    files.push_back(CoinPicturePath());
    files.push_back(AvatarPicturePath());
    for (const char* name : clipNames)
        files.push_back(ClipPath(name));
    for (const char* name : dataFiles)
        files.push_back(std::string(dataFolder) + "/" + name);
    return files;
}

} // namespace content
