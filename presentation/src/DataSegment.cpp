// DataSegment: the blue box and the data font.
#include "presentation/DataSegment.h"

#include "foundation/DataManager.h"

DataSegment::DataSegment(const std::string& title1, const std::string& title2)
    : LDLSegment(title1, title2), m_blueBox(BlueBoxPosition)
{
    // The blue box goes into the layer list just before the LDL background layer, which the base
    // constructor has already set up.
    AddLayerBefore(&m_ldlBackground, &m_blueBox, "datasegment blue box");
}

void DataSegment::Init(Quorin::RenderManager& renderer, bool preview)
{
    static const std::string fontName = "tarnixa";
    static const std::string blueBoxPicture = "Layers/bluebox";
    // The base Init runs first. Then the data font and the blue box picture are loaded.
    LDLSegment::Init(renderer, preview);
    m_dataFont.Init(DataManager::GetFont(fontName), renderer);
    m_blueBox.SetTexture(DataManager::GetTexture(blueBoxPicture, glm::vec2(0.0f), glm::vec2(0.0f)),
                         glm::ivec2(1, 1));
}
