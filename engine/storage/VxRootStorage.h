#pragma once
// File-system storage. (Filled in by the storage work.)

// Makes gStorage: the file system when archiveName is null, else that archive.
bool createStorage(const char* archiveName);
