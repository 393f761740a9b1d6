// The station and city databases of the asset archive ("DB/Stations" and
// "DB/Cities"): portable binary archives of one list of records each (the
// byte-order flag 1, a 64-bit record count, the record type's class version
// before the first record, then the records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "locations/ASOSInfo.h"
#include "locations/CityDBInfo.h"

// Read a whole database from its bytes into the list (replacing what it
// held). A truncated or damaged database throws cereal::Exception, a record
// count larger than the bytes that follow could hold among them, before
// anything is allocated for it; a station whose position text does not
// convert throws ZephraException. After a throw the list holds the records
// read before the damage.
void LoadStationDatabase(const uint8_t* bytes, size_t size, std::vector<ASOSInfo>& stations);
void LoadCityDatabase(const uint8_t* bytes, size_t size, std::vector<CityDBInfo>& cities);

// The same from the asset archive's entries "DB/Stations" and "DB/Cities"
// (the archive must be open; its errors pass to the caller).
void ReadStationDatabase(std::vector<ASOSInfo>& stations);
void ReadCityDatabase(std::vector<CityDBInfo>& cities);

// The database forms that the loaders read.
std::vector<uint8_t> SaveStationDatabase(const std::vector<ASOSInfo>& stations);
std::vector<uint8_t> SaveCityDatabase(const std::vector<CityDBInfo>& cities);
