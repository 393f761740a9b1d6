// zephra-seed: writes the sample settings (a Des Moines locale and a profile
// that plays a flavor in every season) into a program directory, for an
// offline first run. scripts/run calls it when build/bin has no profile.dat.
//
//   zephra-seed DIRECTORY [--short] [--once]
//
// The profile plays the sample flavor, whose screens all have sample data
// offline; --short plays the short test flavor instead; --once leaves "Loop
// continuously" off.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "SampleSettings.h"
#include "foundation/Log.h"
#include "presentation/Flavor.h"

int main(int argc, char** argv)
{
    std::string directory;
    bool shortFlavor = false;
    bool loop = true;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--short") == 0)
            shortFlavor = true;
        else if (std::strcmp(argv[i], "--once") == 0)
            loop = false;
        else if (directory.empty() && argv[i][0] != '-')
            directory = argv[i];
        else
        {
            std::cerr << "usage: zephra-seed DIRECTORY [--short] [--once]" << std::endl;
            return 2;
        }
    }
    if (directory.empty())
    {
        std::cerr << "usage: zephra-seed DIRECTORY [--short] [--once]" << std::endl;
        return 2;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(directory, error);
    if (error || !std::filesystem::is_directory(absolute))
    {
        std::cerr << "zephra-seed: " << directory << " is not a directory" << std::endl;
        return 1;
    }

    ConfigData config;
    sample_settings::MakeLocale(config);
    ProfileData profile;
    sample_settings::MakeProfile(profile, (absolute / sample_settings::LocaleFileName).string(),
                                 shortFlavor ? sample_settings::MakeShortFlavor() : sample_settings::MakeSampleFlavor(), loop);
    const OpResult written = sample_settings::WriteSettings(absolute.string(), profile, config);
    if (!written.success)
    {
        std::cerr << "zephra-seed: " << written.errorText << std::endl;
        return 1;
    }
    std::cout << "Sample profile and Des Moines locale written to " << absolute.string() << std::endl;
    return 0;
}
