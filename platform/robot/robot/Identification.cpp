/*
 * Implements equality and copying for a drone's identity as plain member-by-member work, so two
 * identifications with equal contents are equal whatever their parents are.
 */
#include "Identification.h"

namespace korv {

bool Component::operator==(const Component& other) const
{
    return m_serialNumber == other.m_serialNumber && m_firmwareVersion == other.m_firmwareVersion
        && m_hardwareRevision == other.m_hardwareRevision && m_model == other.m_model;
}

Identification::Identification(DroneSpecType::Type type, QObject* parent) : QObject(parent), m_robotType(type) {}

// A QObject cannot be copied, so the base is built afresh and only the values are taken over.
Identification::Identification(const Identification& other)
    : QObject(nullptr),
      m_robotType(other.m_robotType),
      m_robot(other.m_robot),
      m_avionics(other.m_avionics),
      m_obc(other.m_obc),
      m_camera(other.m_camera)
{
}

Identification& Identification::operator=(const Identification& other)
{
    // A member added to the class has to be added here, in the copy constructor and in
    // `operator==` too.
    m_robotType = other.m_robotType;
    m_robot = other.m_robot;
    m_avionics = other.m_avionics;
    m_obc = other.m_obc;
    m_camera = other.m_camera;
    return *this;
}

Identification::~Identification() = default;

bool Identification::operator==(const Identification& other) const
{
    return m_robotType == other.m_robotType && m_robot == other.m_robot && m_avionics == other.m_avionics
        && m_obc == other.m_obc && m_camera == other.m_camera;
}

} // namespace korv
