@echo off
rem Quorvel erisim ajani kurucusu (Windows). "Yonetici olarak calistir" ile baslatin.
rem Ajani yalniz yoneticilerin yazabildigi bir klasore kopyalar, "Quorvel" hizmetini
rem LocalSystem ile otomatik baslayan hizmet olarak kaydeder, yazilimla Ctrl+Alt+Del
rem gonderilmesine izin verir ve hizmeti baslatir.
setlocal
set "PKG=%~dp0"
set "DEST=%ProgramFiles%\Quorvel"

if not exist "%PKG%windows\service-host.exe" (
    echo HATA: Pakette Windows hizmeti yok: windows\service-host.exe
    echo Bu paket Windows hizmeti derlenmemis bir kurulumda uretildi.
    exit /b 2
)
if not exist "%PKG%windows\R17_Remote_Agent.exe" (
    echo HATA: Pakette Windows erisim ajani yok: windows\R17_Remote_Agent.exe
    echo Windows icin derlenmis ajani paketin "windows" klasorune koyup kurucuyu yeniden calistirin.
    exit /b 2
)

rem Writing into the Windows folder needs administrator rights; try it before changing anything.
copy /y nul "%SystemRoot%\quorvel_admin_check.tmp" >nul 2>&1
if errorlevel 1 (
    echo HATA: Bu kurucuyu sag tiklayip "Yonetici olarak calistir" ile baslatin.
    exit /b 1
)
del "%SystemRoot%\quorvel_admin_check.tmp" >nul 2>&1

sc query Quorvel >nul 2>&1
if not errorlevel 1 (
    echo Onceki Quorvel hizmeti durduruluyor...
    sc stop Quorvel >nul 2>&1
    call :wait_stopped
)

rem "if errorlevel" rather than "||": some command interpreters misreport copy's result there.
if not exist "%DEST%" mkdir "%DEST%"
copy /y "%PKG%windows\service-host.exe" "%DEST%\" >nul
if errorlevel 1 goto :copy_failed
copy /y "%PKG%windows\R17_Remote_Agent.exe" "%DEST%\" >nul
if errorlevel 1 goto :copy_failed
copy /y "%PKG%agent_preset.json" "%DEST%\" >nul
if errorlevel 1 goto :copy_failed
rem The preset and the programs: the system and administrators only.
icacls "%DEST%" /inheritance:r /grant:r *S-1-5-18:(OI)(CI)F *S-1-5-32-544:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX >nul 2>&1
icacls "%DEST%\agent_preset.json" /inheritance:r /grant:r *S-1-5-18:F *S-1-5-32-544:F >nul 2>&1

sc query Quorvel >nul 2>&1
if errorlevel 1 (
    sc create Quorvel binPath= "\"%DEST%\service-host.exe\"" start= auto obj= LocalSystem DisplayName= "Quorvel" >nul
    if errorlevel 1 goto :service_failed
) else (
    sc config Quorvel binPath= "\"%DEST%\service-host.exe\"" start= auto obj= LocalSystem >nul
    if errorlevel 1 goto :service_failed
)
rem SoftwareSASGeneration 1: services may send Ctrl+Alt+Del.
reg add "HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System" /v SoftwareSASGeneration /t REG_DWORD /d 1 /f >nul 2>&1
if errorlevel 1 echo UYARI: Ctrl+Alt+Del izni ayarlanamadi; kilit ekraninda Ctrl+Alt+Del gonderilemeyebilir.
sc start Quorvel >nul
if errorlevel 1 goto :service_failed

echo Quorvel hizmeti kuruldu ve baslatildi: %DEST%
echo Bilgisayar yeniden basladiginda hizmet kendiliginden calisir.
exit /b 0

:copy_failed
echo HATA: Dosyalar "%DEST%" klasorune kopyalanamadi.
exit /b 1

:service_failed
echo HATA: "Quorvel" hizmeti kaydedilemedi veya baslatilamadi.
exit /b 1

rem Waits up to about 30 s for the service to report stopped.
:wait_stopped
set tries=0
:wait_stopped_loop
sc query Quorvel | findstr /c:"STOPPED" >nul && goto :eof
set /a tries+=1
if %tries% gtr 30 goto :eof
ping -n 2 127.0.0.1 >nul
goto wait_stopped_loop
