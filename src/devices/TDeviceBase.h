/*
 * Puts get and set functions around one DeviceRecord, which each object holds by value. The
 * virtual functions form a binary interface for callers that go by table position, while the kind
 * tests, sound file and ring time are plain members that take no slot. The class does no locking
 * of its own: whoever shares an object between threads has to guard the record.
 */
#pragma once
// The accessor interface of every device object, shared by the program and the playback
// library. The playback library calls these operations by their position in the virtual
// table, so the order of the 76 virtual functions below is fixed: never reorder, insert
// or remove one (tests/devices pins the slots). The record follows the table pointer.
#include "devices/DeviceRecord.h"

// A caller that goes by position finds a function at slot times pointer size: with 8-byte
// pointers, slot 35 lies 280 bytes into the table. An insertion higher up would make it call the
// neighbour without any compile error.
class TDeviceBase {
public:
    TDeviceBase() = default;
    // Explicit, so that a record is never turned into a device object by a silent conversion. The
    // record is copied; later changes to the caller's one do not reach the object.
    explicit TDeviceBase(const DeviceRecord& record) : m_Record(record) {}
    // A copy carries the same UniqueID as its source, so TDeviceCache::AddDevice refuses it while
    // the source is registered.
    TDeviceBase(const TDeviceBase&) = default;
    TDeviceBase& operator=(const TDeviceBase&) = default;

    // Slots 0 to 75, in this order.
    virtual int GetType();                                   // 0
    virtual int SetType(int type);                           // 1
    virtual int GetID();                                     // 2
    virtual int SetID(int id);                               // 3
    virtual uint32_t GetUniqueID();                          // 4
    virtual int GetParentID();                               // 5
    virtual const QString& GetName();                        // 6
    virtual const QString& SetName(const QString& name);     // 7
    virtual int GetSpare1();                                 // 8
    virtual int SetSpare1(int value);                        // 9
    virtual int GetAreaID();                                 // 10
    virtual int SetAreaID(int areaId);                       // 11
    virtual const QString& GetIP();                          // 12
    virtual const QString& SetIP(const QString& ip);         // 13
    // This getter has no setter, so the get and set pairs shift by one from here: GetPort is slot
    // 15 and SetPort slot 16.
    virtual int GetBackPort();                               // 14
    virtual int GetPort();                                   // 15
    virtual int SetPort(int port);                           // 16
    virtual int GetHttpPort();                               // 17
    virtual int SetHttpPort(int port);                       // 18
    virtual int GetStreamType();                             // 19
    virtual int SetStreamType(int type);                     // 20
    virtual int GetProtocolType();                           // 21
    virtual int SetProtocolType(int type);                   // 22
    virtual const QString& GetSpareText2();                  // 23
    virtual const QString& SetSpareText2(const QString& text);   // 24
    virtual const QString& GetUserName();                    // 25
    virtual const QString& SetUserName(const QString& name); // 26
    virtual const QString& GetPassword();                    // 27
    virtual const QString& SetPassword(const QString& password); // 28
    virtual int GetChannelNum();                             // 29
    virtual int SetChannelNum(int count);                    // 30
    virtual int GetSpare6();                                 // 31
    virtual int SetSpare6(int value);                        // 32
    virtual int GetChannelNo();                              // 33
    virtual int SetChannelNo(int number);                    // 34
    // alarmKind is an index into the record's trigger table, checked on both reading and writing.
    virtual int GetTriggerID(int alarmKind);                 // 35
    virtual int SetTriggerID(int alarmKind, int planId);     // 36
    virtual int GetRecScheduleID();                          // 37
    virtual int SetRecScheduleID(int scheduleId);            // 38
    // Here the setter comes before the getter, unlike the pairs above. Swapping the two for
    // tidiness would make a caller by position write where it meant to read.
    virtual int SetDefence(int armed);                       // 39
    virtual int IsDefence();                                 // 40
    virtual int GetScheduleID();                             // 41
    virtual int SetScheduleID(int scheduleId);               // 42
    virtual int GetVtduID();                                 // 43
    virtual int SetVtduID(int vtduId);                       // 44
    virtual int GetVtduAddrToggle();                         // 45
    virtual int SetVtduAddrToggle(int toggle);               // 46
    virtual int GetSpare4();                                 // 47
    virtual int SetSpare4(int value);                        // 48
    virtual int GetSpare5();                                 // 49
    virtual int SetSpare5(int value);                        // 50
    // Slots 51 and 52 reach the same field as 23 and 24, yet they must stay: without them
    // GetSpare3 would move from slot 54 to 52, and everything after it likewise.
    virtual const QString& GetSpareText2B();                 // 51
    virtual const QString& SetSpareText2B(const QString& text);  // 52
    // Setter first again, as in slots 59 to 68.
    virtual int SetSpare3(int value);                        // 53
    virtual int GetSpare3();                                 // 54
    // Returns a pointer into the object, valid only as long as the object lives; CopyParam is the
    // way to get a record that outlives it.
    virtual DeviceRecord* GetParam();                        // 55
    virtual void CopyParam(DeviceRecord& out);               // 56
    virtual const char* GetTreeKey();                        // 57
    virtual void SetTreeKey(const char* key);                // 58
    virtual QTreeWidgetItem* SetTreeItem(QTreeWidgetItem* item); // 59
    virtual QTreeWidgetItem* GetTreeItem();                  // 60
    virtual int SetPlayWndIndex(int index);                  // 61
    virtual int GetPlayWndIndex();                           // 62
    virtual int SetMapVideoOpen(int open);                   // 63
    virtual int IsMapVideoOpen();                            // 64
    virtual int SetMapVideoIndex(int index);                 // 65
    virtual int GetMapVideoIndex();                          // 66
    virtual int SetPinID(int pinId);                         // 67
    virtual int GetPinID();                                  // 68
    virtual uint32_t GetLastCheckTick();                     // 69
    virtual uint32_t SetLastCheckTick(uint32_t tick);        // 70
    virtual int IsOnline();                                  // 71
    virtual int SetOnline(int online);                       // 72
    virtual int GetChnLinkType();                            // 73
    virtual int SetProcOffline(int raise);                   // 74
    // The last slot of this class. Virtual functions that a derived class adds come after it, so
    // one added here would push those down too.
    virtual int GetProcOffline();                            // 75

    // Kind and model tests.
    bool IsChannel() const { return m_Record.nType == DEV_CHANNEL; }
    // These tests compare the whole kind, not single bits, although TDeviceCache::FindNode takes
    // kinds as a mask. They read the record directly, so overriding GetType in a derived class
    // would not change their answer.
    bool IsDVS() const { return m_Record.nType == DEV_DVS; }
    bool IsArea() const { return m_Record.nType == DEV_AREA; }
    bool IsIPCamera() const { return m_Record.nType == DEV_IPC; }
    bool IsQmNvr() const { return m_Record.nType == DEV_QMNVR; }
    // The model is a field apart from the kind, so a model test says nothing about whether the
    // object is a channel or a device.
    bool IsLorvaneModel() const { return m_Record.DevModel == MODEL_LORVANE; }
    bool IsPrivateModel() const { return m_Record.DevModel == MODEL_PRIVATE_IPC; }

    // Returns its own QString, unlike the virtual text getters, whose references follow the field.
    QString GetSoundFile() const { return m_Record.SoundFile; }
    void SetSoundFile(const QString& file) { m_Record.SoundFile = file; }
    int GetRingTime() const { return m_Record.RingTime; }
    void SetRingTime(int seconds) { m_Record.RingTime = seconds; }

protected:
    // Not virtual: the deleting destructor lives in CIDevice's table, after slot 75,
    // and nothing deletes an object through this class.
    ~TDeviceBase() = default;

    // The only data member, which is what keeps the record right behind the table pointer. A
    // member declared ahead of it would shift the record for code that relies on this layout.
    DeviceRecord m_Record;
};
