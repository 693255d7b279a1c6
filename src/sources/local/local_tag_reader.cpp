/*
 * Takes one file through opening, the common tags, the format tags when still needed, and the
 * track builder, with one set of fields handed along.
 */
#include "sources/local/local_tag_reader.h"

#include "sources/local/local_audio_asset.h"
#include "sources/local/local_metadata_passes.h"
#include "sources/local/local_track_builder.h"

#include <cmath>

namespace halvane {

LibraryTrack LocalTagReader::readTrack(const QString& filePath, const QString& coversDir,
                                       const std::optional<QString>& folderCoverPath)
{
    const LocalAudioAsset asset = LocalAudioAsset::open(filePath);
    LocalTagFields fields;
    const double seconds = asset.duration();
    // NaN, infinite and negative lengths all become 0, which the builder raises to its minimum.
    fields.duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;

    LocalMetadataPasses::readCommonMetadata(asset.commonMetadata(), fields);
    if (LocalMetadataPasses::needsFormatPass(fields))
        LocalMetadataPasses::readFormatMetadata(asset.metadata(), fields);
    return LocalTrackBuilder::buildLocalTrack(std::move(fields), filePath, folderCoverPath, coversDir);
}

} // namespace halvane
