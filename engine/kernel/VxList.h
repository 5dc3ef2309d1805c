#pragma once
// Intrusive doubly linked list. An item knows its list and unlinks itself when
// destroyed; a list deletes the items it still holds when it is destroyed.
// Links point at the item objects themselves (T*), not at their VxListItem part.

#include <cstdint>

template <typename T> class VxList;

template <typename T>
class VxListItem {
public:
    VxListItem() = default;
    ~VxListItem() { unlink(); }
    VxListItem(const VxListItem&) = delete;
    VxListItem& operator=(const VxListItem&) = delete;

    T* prev = nullptr;
    T* next = nullptr;
    VxList<T>* list = nullptr;

    // Takes the item out of its list, if any; all three links become null.
    void unlink();
};

template <typename T>
class VxList {
public:
    VxList() = default;
    // Deletes the items still held, first item first.
    ~VxList() { clear(); }
    VxList(const VxList&) = delete;
    VxList& operator=(const VxList&) = delete;

    T* first = nullptr;
    uint32_t count = 0;

    // Moves the item to the front of this list (unlinking it from any list first).
    void addFirst(T* item);
    // Moves the item to the end; walks the list, so it costs its length.
    void addLast(T* item);
    // Deletes every item, first item first.
    void clear()
    {
        while (first) {
            delete first;
        }
    }
};

template <typename T>
void VxListItem<T>::unlink()
{
    if (!list) {
        return;
    }
    if (prev) {
        static_cast<VxListItem<T>*>(prev)->next = next;
    } else {
        list->first = next;
    }
    if (next) {
        static_cast<VxListItem<T>*>(next)->prev = prev;
    }
    list->count--;
    prev = nullptr;
    next = nullptr;
    list = nullptr;
}

template <typename T>
void VxList<T>::addFirst(T* item)
{
    VxListItem<T>* link = item;
    link->unlink();
    link->list = this;
    link->next = first;
    if (first) {
        static_cast<VxListItem<T>*>(first)->prev = item;
    }
    first = item;
    count++;
}

template <typename T>
void VxList<T>::addLast(T* item)
{
    VxListItem<T>* link = item;
    link->unlink();
    link->list = this;
    if (!first) {
        first = item;
    } else {
        T* last = first;
        while (static_cast<VxListItem<T>*>(last)->next) {
            last = static_cast<VxListItem<T>*>(last)->next;
        }
        static_cast<VxListItem<T>*>(last)->next = item;
        link->prev = last;
    }
    count++;
}
