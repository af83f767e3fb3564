#pragma once

#include "platform/esdk2/fileinfo.h"
#include "platform/esdk2/pcsccard.h"

#include <QVector>

// The ACOS3 commands on top of a card connection. Operations that this kit
// does not carry out (secure messaging, session keys, the account
// transactions, binary file data) report themselves unsupported through
// exception and return empty or zero results.
class PCSCCard_ACOS : public PCSCCard
{
public:
    explicit PCSCCard_ACOS(QObject *parent = nullptr);

    uint GetVersion();
    QByteArray GetSerialNumber();
    void GetMemorySpace(uint &TotalMemory, uint &FreeMemory);
    void ReadPersonalizationOptions(
        uint &OptionRegister, uint &SecurityOptionRegister, uint &N_OF_FILE);
    ESDK2::FileInfo ReadFileDefinitionBlockEx(quint8 FileDescriptorIdx);
    void Personalize(
        uint OptionRegister, uint SecurityOptionRegister, uint N_OF_FILE, bool BlowFuse);
    void ZeroAllFileDefinitionBlocksFrom(uint FirstIndex);
    uint GetMaximumFileRecordsCount(uint RecordLength);
    void WriteFileDefinitionBlockEx(uint Index, uint FID, uint RecordLength, uint NumberOfRecords,
        uint BinaryFileSize, uint ReadSA, uint WriteSA, uint FileAccessFlags);
    uint WriteBinaryFileDefinitionBlock(
        uint Index, uint FID, uint FileSize, uint ReadSA, uint WriteSA, uint FileAccessFlags);
    void WriteSecurityFile(uint RecordNumber, QByteArray Code);
    void WriteAccountSecurityFile1(uint RecordNumber, QByteArray Key);
    void InitAccount(
        uint AID, uint InitialBalance, uint MaximumBalance, uint TTREF_C, uint TTREF_D);
    QByteArray MakeBinaryCode(QString CodeText);
    void Verify(uint CodeNumber, QByteArray Code, bool SubmitEncrypted);
    uint SelectFile(uint FID);
    void ReadRecord(uint RecordNumber, uint RecordLength);
    void WriteRecord(uint RecordNumber, QByteArray Data);

    uint GetStage();
    ESDK2::FileInfo ReadBinaryFileDefinitionBlock(quint8 Index);
    uint GetMaximumBinaryFileSize();
    void ZeroFileDefinitionBlock(uint Index);
    void ChangePIN(QByteArray NewPIN, bool Encrypted);
    bool ATRCheckEnforced();

    bool IsBuggedACOS3_KcKt();
    uint ReadManufacturerOptions();
    uint GetCardSpeed();
    void ClearCard();
    void StartSession();
    QByteArray GetRndT();
    void InquireAccount(uint CodeIndex, QByteArray AccountCode, uint &Balance, uint &MaximumBalance,
        uint &ATC, uint &AID, uint &TTREF_C, uint &TTREF_D, uint &LastTransType);
    bool SMIsEnabled();
    void GetResponse();
    void SetCardSpeed(uint Speed);
    void Manufacture(uint ManufacturerOptions);
    void WriteSecurityFile3(uint RecordNumber, QByteArray Key);
    void WriteAccountSecurityFile3(uint RecordNumber, QByteArray Key);
    QByteArray MutualAuthenticate1(QByteArray Kc, QByteArray Kt);
    QByteArray MutualAuthenticate3(QByteArray Kc, QByteArray Kt);
    QByteArray EncryptWithSessionKey(QByteArray Data);
    QByteArray DecryptWithSessionKey(QByteArray Data);
    void ReadBinaryFile(uint FID, uint Offset, uint Length);
    void WriteBinaryFile(uint FID, uint Offset, QByteArray Data);
    void Credit(QByteArray Mac, uint Amount);
    void Debit(QByteArray Mac, uint Amount, bool ReturnSignature);
    void RevokeDebit(QByteArray Mac, uint Amount);
    void SMEnable(bool Enable);
    void TransmitSM(QByteArray SendBuffer);
    void TransmitSMWithCommonSWCheck(QByteArray SendBuffer);
    void SetATRCheckEnforced(bool Enforced);

    // How many times a code record of the security file was written through
    // this object: a code the card refused before may be the right one since.
    uint codeWrites() const;

protected:
    QString source() const override;
    void connectionChanged() override;

private:
    bool select(quint16 fid, const QString &what);
    bool readRecordOf(
        quint16 fid, uint recordNumber, uint length, const QString &what, QByteArray &record);
    bool writeRecordOf(quint16 fid, uint recordNumber, const QByteArray &data, const QString &what);
    bool cardInfo(quint8 kind, const QString &what, QByteArray &answer);
    bool eepromSize(const QString &what, uint &kilobytes);
    void recordWritten(quint16 fid, uint recordNumber, const QByteArray &data);
    bool readOptions(const QString &what, QByteArray &options);
    bool readBlock(quint8 index, const QString &what, QByteArray &block);
    bool loadLayout(const QString &what);
    bool readDefinition(quint8 index, const QString &what, QByteArray &block);
    bool usedMemory(const QString &what, uint &used);

    // What does not change while the connection lasts, unless written through
    // this object: the card type, its memory and the user file definitions.
    uint m_version = 0;
    bool m_versionKnown = false;
    uint m_memoryKb = 0;
    QByteArray m_options;
    bool m_optionsWritten = false;
    int m_filesInEffect = -1;
    bool m_layoutKnown = false;
    QVector<QByteArray> m_blocks;
    quint16 m_currentFile = 0;
    uint m_codeWrites = 0;
};
