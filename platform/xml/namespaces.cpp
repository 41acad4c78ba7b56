// MSXML's namespace model on libxml2's: every node keeps the binding it was created with, and
// declarations that no xmlns attribute stands for are kept only where a binding needs them.
//
// Invariant kept by every edit: each namespace reference of an element or attribute points at
// the nearest declaration of its prefix among the node and its ancestors, and that declaration
// has the same URI. A detached subtree therefore declares everything it uses, so no reference
// ever crosses into a tree that may be freed or moved elsewhere.
#include <cstring>

#include "platform/com_error.h"
#include "platform/xml/xml_internal.h"

namespace flnx::xml::detail {

namespace {

// Marks declarations made by this layer; libxml2 leaves xmlNs::_private to applications.
char gImplicitTag;

bool SamePrefix(const xmlChar* a, const xmlChar* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return xmlStrEqual(a, b) != 0;
}

bool SameUri(const xmlChar* a, const xmlChar* b) {
  const xmlChar* empty = ToXml("");
  return xmlStrEqual(a != nullptr ? a : empty, b != nullptr ? b : empty) != 0;
}

bool IsElement(const xmlNode* n) { return n != nullptr && n->type == XML_ELEMENT_NODE; }

bool IsXmlPrefix(const xmlChar* prefix) {
  return prefix != nullptr && xmlStrEqual(prefix, ToXml("xml"));
}

void Repoint(xmlNodePtr top, xmlNsPtr from, xmlNsPtr to) {
  ForEachElement(top, [&](xmlNodePtr n) {
    if (n->ns == from) n->ns = to;
    for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
      if (a->ns == from) a->ns = to;
    }
  });
}

void FixReference(xmlNodePtr element, xmlNsPtr* slot) {
  xmlNsPtr ns = *slot;
  if (ns == nullptr) return;
  if (IsXmlPrefix(ns->prefix)) {
    *slot = xmlSearchNs(element->doc, element, ToXml("xml"));
    return;
  }
  xmlNsPtr nearest = NearestDeclaration(element, ns->prefix);
  if (nearest == ns) return;
  if (nearest != nullptr && SameUri(nearest->href, ns->href)) {
    *slot = nearest;
    return;
  }
  if (nearest != nullptr && DeclarationOn(element, ns->prefix) == nearest) {
    throw ComError(kE_FAIL, "The prefix '" + FromXml(ns->prefix) +
                                "' is bound to two namespaces on one element");
  }
  xmlNsPtr declared = xmlNewNs(element, ns->href, ns->prefix);
  if (declared == nullptr) throw ComError(kE_OUTOFMEMORY);
  SetImplicit(declared, true);
  *slot = declared;
}

void NormalizeElement(xmlNodePtr element) {
  // Invisible declarations that an ancestor now makes redundant go away.
  xmlNsPtr previous = nullptr;
  for (xmlNsPtr ns = element->nsDef; ns != nullptr;) {
    xmlNsPtr next = ns->next;
    if (IsImplicit(ns)) {
      xmlNsPtr above = IsElement(element->parent) ? NearestDeclaration(element->parent, ns->prefix)
                                                  : nullptr;
      const bool redundant = above != nullptr ? SameUri(above->href, ns->href)
                                              : (ns->prefix == nullptr && SameUri(ns->href, nullptr));
      if (redundant) {
        Repoint(element, ns, above);
        if (previous == nullptr) {
          element->nsDef = next;
        } else {
          previous->next = next;
        }
        ns->next = nullptr;
        xmlFreeNs(ns);
        ns = next;
        continue;
      }
    }
    previous = ns;
    ns = next;
  }
  FixReference(element, &element->ns);
  for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next) FixReference(element, &a->ns);
  // An element in no namespace under a default namespace needs xmlns="".
  if (element->ns == nullptr) {
    xmlNsPtr defaultNs = NearestDeclaration(element, nullptr);
    if (defaultNs != nullptr && !SameUri(defaultNs->href, nullptr)) {
      if (DeclarationOn(element, nullptr) == defaultNs) {
        throw ComError(kE_FAIL, "An element in no namespace cannot declare a default namespace");
      }
      xmlNsPtr undeclare = xmlNewNs(element, ToXml(""), nullptr);
      if (undeclare == nullptr) throw ComError(kE_OUTOFMEMORY);
      SetImplicit(undeclare, true);
    }
  }
}

// An invisible declaration that nothing uses any longer (its attribute was removed) goes too.
void DropUnused(xmlNodePtr element) {
  xmlNsPtr previous = nullptr;
  for (xmlNsPtr ns = element->nsDef; ns != nullptr;) {
    xmlNsPtr next = ns->next;
    const bool needed = ns->prefix == nullptr || Referenced(element, ns);
    if (IsImplicit(ns) && !needed) {
      if (previous == nullptr) {
        element->nsDef = next;
      } else {
        previous->next = next;
      }
      ns->next = nullptr;
      xmlFreeNs(ns);
    } else {
      previous = ns;
    }
    ns = next;
  }
}


}  // namespace

xmlNsPtr DeclarationOn(xmlNodePtr element, const xmlChar* prefix) {
  for (xmlNsPtr ns = element->nsDef; ns != nullptr; ns = ns->next) {
    if (SamePrefix(ns->prefix, prefix)) return ns;
  }
  return nullptr;
}

// The nearest declaration of `prefix` on `element` or its ancestors.
xmlNsPtr NearestDeclaration(xmlNodePtr element, const xmlChar* prefix) {
  for (xmlNodePtr n = element; IsElement(n); n = n->parent) {
    if (xmlNsPtr ns = DeclarationOn(n, prefix)) return ns;
  }
  return nullptr;
}

bool Referenced(xmlNodePtr top, xmlNsPtr ns) {
  bool found = false;
  ForEachElement(top, [&](xmlNodePtr n) {
    if (n->ns == ns) found = true;
    for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
      if (a->ns == ns) found = true;
    }
  });
  return found;
}

bool IsImplicit(const xmlNs* ns) { return ns != nullptr && ns->_private == &gImplicitTag; }

void SetImplicit(xmlNsPtr ns, bool implicit) {
  if (ns != nullptr) ns->_private = implicit ? &gImplicitTag : nullptr;
}

void NormalizeNamespaces(xmlNodePtr top) {
  if (!IsElement(top)) return;
  ForEachElement(top, NormalizeElement);
  ForEachElement(top, DropUnused);
}

}  // namespace flnx::xml::detail
