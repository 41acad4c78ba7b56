// The documents alive in this process. A handle that the caller passes in is looked up here before
// anything touches it, so a null, foreign or already released handle is recognised and ignored.
// Every creation registers its document; every release unregisters it before the memory goes.
#pragma once

namespace flnx::timbrado {

class TimbradoBase;

void RegisterDocument(TimbradoBase* doc);
void UnregisterDocument(TimbradoBase* doc);
// The live document at that address, or null.
TimbradoBase* FindDocument(const void* handle);

}  // namespace flnx::timbrado
