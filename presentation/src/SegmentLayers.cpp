// Segment: the ordered list of named layers. The list does not own its
// drawables: each is a member of the segment (or static) and outlives its
// place in the list. A drawable is in the list at most once.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "presentation/Segment.h"

void Segment::CheckLayerItem(const Quorin::Drawable* item, const char* operation)
{
    if (item == nullptr)
        throw std::invalid_argument(std::string("Segment::") + operation + ": 'item' cannot be null");
}

void Segment::AddLayerFirst(Quorin::Drawable* item, const std::string& name)
{
    CheckLayerItem(item, "AddLayerFirst");
    item->m_name = name;
    if (std::find(m_layers.begin(), m_layers.end(), item) == m_layers.end())
        m_layers.push_front(item);
}

void Segment::AddLayerLast(Quorin::Drawable* item, const std::string& name)
{
    CheckLayerItem(item, "AddLayerLast");
    item->m_name = name;
    if (std::find(m_layers.begin(), m_layers.end(), item) == m_layers.end())
        m_layers.push_back(item);
}

Segment::LayerPosition Segment::AddLayerAt(Quorin::Drawable* item, const std::string& name,
                                           LayerPosition position)
{
    CheckLayerItem(item, "AddLayerAt");
    item->m_name = name;
    if (std::find(m_layers.begin(), m_layers.end(), item) != m_layers.end())
        return m_layers.end();
    return m_layers.insert(position, item);
}

Segment::LayerPosition Segment::AddLayerNear(Quorin::Drawable* what, Quorin::Drawable* item,
                                             const std::string& name, bool after, const char* operation)
{
    if (what == nullptr)
        throw std::invalid_argument(std::string("Segment::") + operation + ": 'what' cannot be null");
    CheckLayerItem(item, operation);
    item->m_name = name;
    if (std::find(m_layers.begin(), m_layers.end(), item) != m_layers.end())
        return m_layers.end();
    LayerPosition anchor = std::find(m_layers.begin(), m_layers.end(), what);
    // An anchor that is not in the list appends the item either way; after
    // one, stepping past the end would walk off the list.
    if (after && anchor != m_layers.end())
        ++anchor;
    return m_layers.insert(anchor, item);
}

Segment::LayerPosition Segment::AddLayerBefore(Quorin::Drawable* what, Quorin::Drawable* item,
                                               const std::string& name)
{
    return AddLayerNear(what, item, name, false, "AddLayerBefore");
}

Segment::LayerPosition Segment::AddLayerAfter(Quorin::Drawable* what, Quorin::Drawable* item,
                                              const std::string& name)
{
    return AddLayerNear(what, item, name, true, "AddLayerAfter");
}

void Segment::RemoveLayer(Quorin::Drawable* item)
{
    m_layers.remove(item);
}
