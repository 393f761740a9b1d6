// The shape loader: reads the zone and county shapes once at start-up (and
// again on "Retry") on its own thread while the intro plays. The main thread
// reads the shapes only after the loader's done flag is set.
#include "app/Simulator.h"

void Simulator::LoadShapeDB()
{
    try
    {
        m_shapes.Load();
    }
    catch (const std::exception& error)
    {
        StoreThreadException(error, "Load shape DB");
    }
}

void Simulator::StartShapeLoader()
{
    if (m_shapeLoader.joinable())
        m_shapeLoader.join();
    m_shapes.Reset();
    m_shapeLoader = std::thread(&Simulator::LoadShapeDB, this);
}

const NWSZone* Simulator::FindZone(const glm::vec2& position) const
{
    return m_shapes.IsDone() ? m_shapes.FindZone(position) : nullptr;
}

const NWSZone* Simulator::FindCounty(const glm::vec2& position) const
{
    return m_shapes.IsDone() ? m_shapes.FindCounty(position) : nullptr;
}

bool Simulator::IsInZoneAndCounty(const glm::vec2& position) const
{
    return FindZone(position) != nullptr && FindCounty(position) != nullptr;
}
