<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>AddressView</name>
    <message>
        <source>Building</source>
        <translation>Дом</translation>
    </message>
    <message>
        <source>Building type</source>
        <translation>Тип здания</translation>
    </message>
    <message>
        <source>Edit address</source>
        <translation>Редактирование адреса</translation>
    </message>
    <message>
        <source>Locality</source>
        <translation>Населённый пункт</translation>
    </message>
    <message>
        <source>Locality is not selected</source>
        <translation>Населённый пункт не выбран</translation>
    </message>
    <message>
        <source>Not required</source>
        <translation>Необязательно</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>Регион</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Street</source>
        <translation>Улица</translation>
    </message>
    <message>
        <source>Will be filled automatically after select the locality</source>
        <translation>Заполнится автоматически после выбора населённого пункта</translation>
    </message>
</context>
<context>
    <name>AuthorizationProcess</name>
    <message>
        <source>Authentication error</source>
        <translation>Ошибка аутентификации</translation>
    </message>
    <message>
        <source>Can&apos;t write key to file</source>
        <translation>Не удалось записать ключ в файл</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Error create a new keys</source>
        <translation>Ошибка создания новых ключей</translation>
    </message>
    <message>
        <source>Key file of another operator</source>
        <translation>Файл ключа другого оператора</translation>
    </message>
    <message>
        <source>Operator key</source>
        <translation>Ключ оператора</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>Save private key</source>
        <translation>Сохранение закрытого ключа</translation>
    </message>
    <message>
        <source>The server holds the new key of an earlier &quot;Create new key&quot; whose answer was lost. It is now in the file %1 and signs the requests; the key before it is no longer the server&apos;s.</source>
        <translation>Сервер принял новый ключ, созданный ранее кнопкой «Создать новый ключ», ответ на которую был потерян. Теперь он в файле %1 и подписывает запросы; прежний ключ сервер больше не принимает.</translation>
    </message>
    <message>
        <source>The server holds the new key, but it could not be moved to the file %1: it is in the file %2.</source>
        <translation>Сервер принял новый ключ, но переместить его в файл %1 не удалось: он находится в файле %2.</translation>
    </message>
    <message>
        <source>The server kept the key from before an earlier &quot;Create new key&quot; whose answer was lost. The new key of that attempt is removed: %1.</source>
        <translation>Сервер оставил ключ, который был до «Создать новый ключ» с потерянным ответом. Новый ключ той попытки удалён: %1.</translation>
    </message>
    <message>
        <source>The server&apos;s answer was lost, and the server could not be asked which key it holds now. No key file is removed:</source>
        <translation>Ответ сервера потерян, и узнать у сервера, какой ключ у него сейчас, не удалось. Ни один файл ключа не удалён:</translation>
    </message>
    <message>
        <source>The file %1 holds the key of the remembered operator %2 of agent %3. Replace it with the new key?</source>
        <translation>В файле %1 хранится ключ запомненного оператора %2 агента %3. Заменить его новым ключом?</translation>
    </message>
    <message>
        <source>Use &quot;Create new key&quot; again: the server is asked again with the same new key, and its answer settles which key stays.</source>
        <translation>Нажмите «Создать новый ключ» ещё раз: сервер будет снова спрошен о том же новом ключе, и его ответ решит, какой ключ останется.</translation>
    </message>
    <message>
        <source>new key: %1</source>
        <translation>новый ключ: %1</translation>
    </message>
    <message>
        <source>previous key: %1</source>
        <translation>прежний ключ: %1</translation>
    </message>
</context>
<context>
    <name>CardProfile</name>
    <message>
        <source>Line %1 of the card profile gives %2 again</source>
        <translation>Строка %1 профиля смарт-карт повторно задаёт %2</translation>
    </message>
    <message>
        <source>Line %1 of the card profile names no known role</source>
        <translation>Строка %1 профиля смарт-карт не называет известную роль</translation>
    </message>
    <message>
        <source>Line %1 of the card profile: the value of %2 is not 8 printable ASCII characters</source>
        <translation>Строка %1 профиля смарт-карт: значение %2 — не 8 печатаемых символов ASCII</translation>
    </message>
    <message>
        <source>No card profile is set</source>
        <translation>Профиль смарт-карт не задан</translation>
    </message>
    <message>
        <source>The card profile &quot;%1&quot; cannot be read</source>
        <translation>Не удаётся прочитать профиль смарт-карт &quot;%1&quot;</translation>
    </message>
    <message>
        <source>The card profile &quot;%1&quot; does not belong to this user</source>
        <translation>Профиль смарт-карт &quot;%1&quot; принадлежит другому пользователю</translation>
    </message>
    <message>
        <source>The card profile &quot;%1&quot; is larger than 4 KiB</source>
        <translation>Профиль смарт-карт &quot;%1&quot; больше 4 КиБ</translation>
    </message>
    <message>
        <source>The card profile &quot;%1&quot; is open to other users; make it owner-only (chmod 600)</source>
        <translation>Профиль смарт-карт &quot;%1&quot; доступен другим пользователям; оставьте доступ только владельцу (chmod 600)</translation>
    </message>
    <message>
        <source>The card profile gives no %1</source>
        <translation>В профиле смарт-карт нет %1</translation>
    </message>
</context>
<context>
    <name>CheckVersion</name>
    <message>
        <source>Change log</source>
        <translation>Список изменений</translation>
    </message>
    <message>
        <source>Check version</source>
        <translation>Проверка обновлений</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Error check version&lt;br&gt;</source>
        <translation>Ошибка проверки обновлений&lt;br&gt;</translation>
    </message>
    <message>
        <source>Error file content</source>
        <translation>Неверное содержимое файла</translation>
    </message>
    <message>
        <source>New %1 of program is available&lt;br&gt;%2&lt;br&gt;</source>
        <translation>Доступна новая %1 программы.&lt;br&gt;%2&lt;br&gt;</translation>
    </message>
    <message>
        <source>Operation timeout error</source>
        <translation>Превышено время ожидания ответа</translation>
    </message>
    <message>
        <source>Proceed</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>To proceed working with program&lt;br&gt;you need to download new %1&lt;br&gt;%2</source>
        <translation>Для продолжения работы с программой&lt;br&gt;необходима новая %1&lt;br&gt;%2</translation>
    </message>
    <message>
        <source>version</source>
        <translation>версия</translation>
    </message>
</context>
<context>
    <name>Core</name>
    <message>
        <source>Logout</source>
        <translation>Завершение сеанса</translation>
    </message>
    <message>
        <source>New user keys kept</source>
        <translation>Новые ключи пользователей сохранены</translation>
    </message>
    <message>
        <source>Point %1 &quot;%2&quot;, new user %3 (%4):</source>
        <translation>Точка %1 «%2», новый пользователь %3 (%4):</translation>
    </message>
    <message>
        <source>Point %1 &quot;%2&quot;, user %3 (%4), new key:</source>
        <translation>Точка %1 «%2», пользователь %3 (%4), новый ключ:</translation>
    </message>
    <message>
        <source>Save each of these users again with &quot;Generate new keys&quot; so that the server and the files agree; a new user that its point does not list is to be created again.</source>
        <translation>Сохраните каждого из этих пользователей ещё раз с «Сгенерировать новые ключи», чтобы ключ на сервере и в файлах совпал; нового пользователя, которого нет в списке его точки, создайте заново.</translation>
    </message>
    <message>
        <source>Sign-in not remembered</source>
        <translation>Вход не запомнен</translation>
    </message>
    <message>
        <source>The program could not learn whether the server took these new user keys: the server may hold them, so their files are kept.</source>
        <translation>Программа не смогла узнать, принял ли сервер эти новые ключи пользователей: они могут быть у сервера, поэтому их файлы сохранены.</translation>
    </message>
    <message>
        <source>This sign-in cannot be remembered: the settings file &quot;%1&quot; cannot be written; its disk may be full, or the file may not be writable. The sign-ins remembered before are kept.</source>
        <translation>Этот вход не удаётся запомнить: файл настроек &quot;%1&quot; недоступен для записи; возможно, диск заполнен или файл защищён от записи. Ранее запомненные входы сохранены.</translation>
    </message>
    <message>
        <source>files: %1</source>
        <translation>файлы: %1</translation>
    </message>
    <message>
        <source>folder: %1</source>
        <translation>папка: %1</translation>
    </message>
</context>
<context>
    <name>FileExistValidator</name>
    <message>
        <source>File not found</source>
        <translation>Файл не найден</translation>
    </message>
</context>
<context>
    <name>FileFailure</name>
    <message>
        <source>A file of that name is in the way.</source>
        <translation>Мешает файл с таким же именем.</translation>
    </message>
    <message>
        <source>A folder of that name is in the way.</source>
        <translation>Мешает папка с таким же именем.</translation>
    </message>
    <message>
        <source>A part of the path is a file, not a folder.</source>
        <translation>Часть пути — файл, а не папка.</translation>
    </message>
    <message>
        <source>Access is denied: the folder or the file may not be written.</source>
        <translation>Доступ запрещён: в эту папку или в этот файл нельзя записывать.</translation>
    </message>
    <message>
        <source>The disk can only be read.</source>
        <translation>Диск доступен только для чтения.</translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation>Диск заполнен.</translation>
    </message>
    <message>
        <source>The disk reported a read or write error.</source>
        <translation>Диск сообщил об ошибке чтения или записи.</translation>
    </message>
    <message>
        <source>The file name is too long.</source>
        <translation>Имя файла слишком длинное.</translation>
    </message>
    <message>
        <source>The file would be larger than the system allows.</source>
        <translation>Файл стал бы больше, чем допускает система.</translation>
    </message>
    <message>
        <source>The folder does not exist.</source>
        <translation>Папка не существует.</translation>
    </message>
    <message>
        <source>The path leads through a symbolic link.</source>
        <translation>Путь проходит через символическую ссылку.</translation>
    </message>
    <message>
        <source>The system gave no reason.</source>
        <translation>Система не сообщила причину.</translation>
    </message>
    <message>
        <source>The system reported the error %1.</source>
        <translation>Система сообщила об ошибке %1.</translation>
    </message>
    <message>
        <source>The user&apos;s disk quota is used up.</source>
        <translation>Дисковая квота пользователя исчерпана.</translation>
    </message>
    <message>
        <source>There is not enough memory.</source>
        <translation>Недостаточно памяти.</translation>
    </message>
    <message>
        <source>Too many files are open.</source>
        <translation>Открыто слишком много файлов.</translation>
    </message>
</context>
<context>
    <name>KorvanePosSCard</name>
    <message>
        <source>%1 tries left</source>
        <translation>осталось попыток: %1</translation>
    </message>
    <message>
        <source>Connect to reader</source>
        <translation>Подключение к карт-ридеру</translation>
    </message>
    <message>
        <source>Disconnect from reader</source>
        <translation>Отключение от карт-ридера</translation>
    </message>
    <message>
        <source>Key not written to the card: %1 bytes, the card holds %2</source>
        <translation>Ключ не записан на смарт-карту: длина ключа %1 Б, смарт-карта вмещает %2 Б</translation>
    </message>
    <message>
        <source>No PIN list entry was written: %1</source>
        <translation>Запись в список PIN-кодов не сделана: %1</translation>
    </message>
    <message>
        <source>Open PIN list</source>
        <translation>Открытие списка PIN-кодов</translation>
    </message>
    <message>
        <source>Personalize scard</source>
        <translation>Персонализация смарт-карты</translation>
    </message>
    <message>
        <source>PIN empty or less important 8 digit!</source>
        <translation>PIN-код пуст или короче 8 цифр!</translation>
    </message>
    <message>
        <source>Read card profile</source>
        <translation>Чтение профиля смарт-карт</translation>
    </message>
    <message>
        <source>Read Key</source>
        <translation>Чтение ключа</translation>
    </message>
    <message>
        <source>Read Login</source>
        <translation>Чтение логина</translation>
    </message>
    <message>
        <source>Read Password</source>
        <translation>Чтение пароля</translation>
    </message>
    <message>
        <source>Read Point id</source>
        <translation>Чтение идентификатора точки</translation>
    </message>
    <message>
        <source>Read back Key from file %1</source>
        <translation>Контрольное чтение ключа из файла %1</translation>
    </message>
    <message>
        <source>Read back Login from file %1</source>
        <translation>Контрольное чтение логина из файла %1</translation>
    </message>
    <message>
        <source>Read back Password from file %1</source>
        <translation>Контрольное чтение пароля из файла %1</translation>
    </message>
    <message>
        <source>Read back PointId from file %1</source>
        <translation>Контрольное чтение идентификатора точки из файла %1</translation>
    </message>
    <message>
        <source>Read back UserId from file %1</source>
        <translation>Контрольное чтение идентификатора пользователя из файла %1</translation>
    </message>
    <message>
        <source>Read scard complite</source>
        <translation>Чтение смарт-карты завершено</translation>
    </message>
    <message>
        <source>Read User id</source>
        <translation>Чтение идентификатора пользователя</translation>
    </message>
    <message>
        <source>Reading the card failed at &quot;%1&quot;: %2</source>
        <translation>Чтение смарт-карты прервано на шаге &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Reconnect to scard</source>
        <translation>Повторное подключение к смарт-карте</translation>
    </message>
    <message>
        <source>Save user data to file &quot;%1&quot;</source>
        <translation>Сохранение данных пользователя в файл &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Save user data to scard complite</source>
        <translation>Запись данных на смарт-карту завершена</translation>
    </message>
    <message>
        <source>Set balance and Max balance = 0</source>
        <translation>Установка баланса и максимального баланса = 0</translation>
    </message>
    <message>
        <source>Start read scard from </source>
        <translation>Начало чтения смарт-карты, карт-ридер </translation>
    </message>
    <message>
        <source>Start save user data to scard from reader </source>
        <translation>Начало записи данных пользователя на смарт-карту, карт-ридер </translation>
    </message>
    <message>
        <source>Submit IC code</source>
        <translation>Предъявление кода IC</translation>
    </message>
    <message>
        <source>Submit PIN code</source>
        <translation>Предъявление PIN-кода</translation>
    </message>
    <message>
        <source>The card was written and read back: it holds the user&apos;s data under the PIN typed.
But no entry for it could be written to the PIN list &quot;%1&quot; (the log says why). Note this card&apos;s PIN there by hand.</source>
        <translation>Смарт-карта записана и проверена чтением: на ней данные пользователя под введённым PIN-кодом.
Но запись о ней не удалось внести в список PIN-кодов &quot;%1&quot; (причина указана в журнале). Внесите PIN-код этой карты туда вручную.</translation>
    </message>
    <message>
        <source>the card refused it</source>
        <translation>смарт-карта отказала</translation>
    </message>
    <message>
        <source>the card answered %1 bytes for a record of %2</source>
        <translation>смарт-карта ответила %1 байтами на запись длиной %2</translation>
    </message>
    <message>
        <source>the card does not answer</source>
        <translation>смарт-карта не отвечает</translation>
    </message>
    <message>
        <source>the card holds other data than was written</source>
        <translation>на смарт-карте не те данные, что были записаны</translation>
    </message>
    <message>
        <source>the card was taken out of the reader</source>
        <translation>смарт-карта извлечена из карт-ридера</translation>
    </message>
    <message>
        <source>the code is blocked</source>
        <translation>код заблокирован</translation>
    </message>
    <message>
        <source>the file definition was refused (%1)</source>
        <translation>описание файла не принято (%1)</translation>
    </message>
    <message>
        <source>the program is closing</source>
        <translation>программа закрывается</translation>
    </message>
    <message>
        <source>there is no ACOS3 card in the reader</source>
        <translation>в карт-ридере нет смарт-карты ACOS3</translation>
    </message>
    <message>
        <source>This card no have Korvane information</source>
        <translation>Данная карта не содержит информации о Korvane пользователе</translation>
    </message>
    <message>
        <source>User data incorrect! </source>
        <translation>Неверные данные пользователя! </translation>
    </message>
    <message>
        <source>Write %1 file definition</source>
        <translation>Запись описания файла %1</translation>
    </message>
    <message>
        <source>Write account security code</source>
        <translation>Запись кода безопасности счёта</translation>
    </message>
    <message>
        <source>Write Key to file %1</source>
        <translation>Запись ключа в файл %1</translation>
    </message>
    <message>
        <source>Write Login to file %1</source>
        <translation>Запись логина в файл %1</translation>
    </message>
    <message>
        <source>Write Password to file %1</source>
        <translation>Запись пароля в файл %1</translation>
    </message>
    <message>
        <source>Write PointId to file %1</source>
        <translation>Запись идентификатора точки в файл %1</translation>
    </message>
    <message>
        <source>Write security code</source>
        <translation>Запись кода безопасности</translation>
    </message>
    <message>
        <source>Write UserId to file %1</source>
        <translation>Запись идентификатора пользователя в файл %1</translation>
    </message>
    <message>
        <source>Writing the card failed at &quot;%1&quot;: %2</source>
        <translation>Запись смарт-карты прервана на шаге &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>NewDialogWidget</name>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>NewLoginWindow</name>
    <message>
        <source>Create new key</source>
        <translation>Создать новый ключ</translation>
    </message>
    <message>
        <source>Create new operator keys</source>
        <translation>Создать новые ключи оператора</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Ключ</translation>
    </message>
    <message>
        <source>Open key</source>
        <translation>Открыть ключ</translation>
    </message>
    <message>
        <source>Open settings form</source>
        <translation>Открыть настройки</translation>
    </message>
    <message>
        <source>Operator login</source>
        <translation>Логин оператора</translation>
    </message>
    <message>
        <source>Operator password</source>
        <translation>Пароль оператора</translation>
    </message>
    <message>
        <source>Path to operator key</source>
        <translation>Путь к ключу оператора</translation>
    </message>
    <message>
        <source>Private key (*private.key)</source>
        <translation>Закрытый ключ (*private.key)</translation>
    </message>
    <message>
        <source>Select operator key</source>
        <translation>Выбор ключа оператора</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Вход</translation>
    </message>
    <message>
        <source>SMS</source>
        <translation>SMS</translation>
    </message>
    <message>
        <source>Unique agent number</source>
        <translation>Уникальный номер агента</translation>
    </message>
    <message>
        <source>Verification type</source>
        <translation>Тип подтверждения</translation>
    </message>
</context>
<context>
    <name>NewMainWindow</name>
    <message>
        <source>Create point</source>
        <translation>Создать точку</translation>
    </message>
    <message>
        <source>Open settings form</source>
        <translation>Открыть настройки</translation>
    </message>
    <message>
        <source>Open smar-card form</source>
        <translation>Открыть страницу смарт-карты</translation>
    </message>
    <message>
        <source>Point title, point id</source>
        <translation>Название точки, идентификатор точки</translation>
    </message>
</context>
<context>
    <name>NewSmartCardWindow</name>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Б</translation>
    </message>
    <message>
        <source>Card readers</source>
        <translation>Карт-ридеры</translation>
    </message>
    <message>
        <source>Data for save:</source>
        <translation>Данные для записи:</translation>
    </message>
    <message>
        <source>Data from smart card:</source>
        <translation>Данные со смарт-карты:</translation>
    </message>
    <message>
        <source>Error in user data: </source>
        <translation>Ошибка в данных пользователя: </translation>
    </message>
    <message>
        <source>Error PIN code: PIN is empty or less important digits 8.</source>
        <translation>Ошибка PIN-кода: PIN-код пуст или короче 8 цифр.</translation>
    </message>
    <message>
        <source>Insert card ACOS to the selected card reader</source>
        <translation>Вставьте в выбранный карт-ридер смарт-карту ACOS</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Журнал</translation>
    </message>
    <message>
        <source>PIN code</source>
        <translation>PIN-код</translation>
    </message>
    <message>
        <source>PIN error</source>
        <translation>Ошибка PIN-кода</translation>
    </message>
    <message>
        <source>Point ID:	%1
Login:	%2
Key:	%3
</source>
        <translation>ID точки:	%1
Логин:	%2
Ключ:	%3
</translation>
    </message>
    <message>
        <source>Read from smart card</source>
        <translation>Прочитать со смарт-карты</translation>
    </message>
    <message>
        <source>Reader error</source>
        <translation>Ошибка карт-ридера</translation>
    </message>
    <message>
        <source>Select a card reader</source>
        <translation>Выберите карт-ридер</translation>
    </message>
    <message>
        <source>Smart card</source>
        <translation>Смарт-карты</translation>
    </message>
    <message>
        <source>The card has not answered for %1 seconds. Take the card out of the reader to stop waiting for it.</source>
        <translation>Смарт-карта не отвечает уже %1 с. Чтобы прекратить ожидание, извлеките её из карт-ридера.</translation>
    </message>
    <message>
        <source>The card is working, please wait.</source>
        <translation>Идёт работа со смарт-картой, подождите.</translation>
    </message>
    <message>
        <source>The data was written to the card without the key: %1.</source>
        <translation>Данные записаны на карту без ключа: %1.</translation>
    </message>
    <message>
        <source>The key will not be written: %1.</source>
        <translation>Ключ не будет записан: %1.</translation>
    </message>
    <message>
        <source>Write data to smart card</source>
        <translation>Записать данные на смарт-карту</translation>
    </message>
    <message>
        <source>the key has %1 bytes, the card&apos;s key record holds %2</source>
        <translation>ключ занимает %1 Б, а запись ключа на карте вмещает %2 Б</translation>
    </message>
    <message>
        <source>no new key was made for this user</source>
        <translation>новый ключ для этого пользователя не создавался</translation>
    </message>
</context>
<context>
    <name>PaginatorWidget</name>
    <message>
        <source>&lt;&lt; Prev</source>
        <translation>&lt;&lt; Назад</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation></translation>
    </message>
    <message>
        <source>Next &gt;&gt;</source>
        <translation>Вперёд &gt;&gt;</translation>
    </message>
    <message>
        <source>Per page:</source>
        <translation>На страницу:</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation></translation>
    </message>
</context>
<context>
    <name>PasswordInputFieldView</name>
    <message>
        <source>Generate</source>
        <translation>Сгенерировать</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Скрыть</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Показать</translation>
    </message>
</context>
<context>
    <name>PinListFile</name>
    <message>
        <source>The folder of the PIN list &quot;%1&quot; cannot be made</source>
        <translation>Не удаётся создать папку списка PIN-кодов &quot;%1&quot;</translation>
    </message>
    <message>
        <source>The PIN list &quot;%1&quot; cannot be made owner-only</source>
        <translation>Не удаётся закрыть список PIN-кодов &quot;%1&quot; от других пользователей</translation>
    </message>
    <message>
        <source>The PIN list &quot;%1&quot; cannot be opened</source>
        <translation>Не удаётся открыть список PIN-кодов &quot;%1&quot;</translation>
    </message>
    <message>
        <source>The PIN list &quot;%1&quot; cannot be written: %2</source>
        <translation>Не удаётся записать список PIN-кодов &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>PointListView</name>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>No available point types</source>
        <translation>Нет доступных типов точек</translation>
    </message>
    <message>
        <source>No signature types available for this point type</source>
        <translation>Для этого типа точки нет доступных типов авторизации</translation>
    </message>
    <message>
        <source>Point create error</source>
        <translation>Ошибка создания точки</translation>
    </message>
    <message>
        <source>Point edit error</source>
        <translation>Ошибка изменения точки</translation>
    </message>
    <message>
        <source>The max number of users for this point type is equal to</source>
        <translation>Наибольшее число пользователей для этого типа точки равно</translation>
    </message>
    <message>
        <source>The user was not sent: its key files could not be written</source>
        <translation>Пользователь не отправлен: не удалось записать файлы его ключей</translation>
    </message>
    <message>
        <source>This point type is not supported</source>
        <translation>Этот тип точки не поддерживается</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>User create error</source>
        <translation>Ошибка создания пользователя</translation>
    </message>
    <message>
        <source>User edit error</source>
        <translation>Ошибка изменения пользователя</translation>
    </message>
</context>
<context>
    <name>PointView</name>
    <message>
        <source>Active</source>
        <translation>Активна</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Создать</translation>
    </message>
    <message>
        <source>Create point</source>
        <translation>Создание точки</translation>
    </message>
    <message>
        <source>Edit point</source>
        <translation>Редактирование точки</translation>
    </message>
    <message>
        <source>Linking to device</source>
        <translation>Привязка к устройству</translation>
    </message>
    <message>
        <source>Point number</source>
        <translation>Номер точки</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Admin</source>
        <translation>Администратор</translation>
    </message>
    <message>
        <source>Android</source>
        <translation>Android</translation>
    </message>
    <message>
        <source>Cashin</source>
        <translation>Терминал</translation>
    </message>
    <message>
        <source>Check internet connection or proxy settings</source>
        <translation>Проверьте подключение к интернету или настройки прокси сервера</translation>
    </message>
    <message>
        <source>Check operator key</source>
        <translation>Проверьте ключ оператора</translation>
    </message>
    <message>
        <source>Disabled by: 
</source>
        <translation>Причины недоступности: 
</translation>
    </message>
    <message>
        <source>Error update a linking to device</source>
        <translation>Ошибка изменения привязки к устройству</translation>
    </message>
    <message>
        <source>Error update a point address</source>
        <translation>Ошибка изменения адреса точки</translation>
    </message>
    <message>
        <source>Error update a point title or activity</source>
        <translation>Ошибка изменения названия или активности точки</translation>
    </message>
    <message>
        <source>Error update a user key or a authorization type</source>
        <translation>Ошибка изменения ключа или типа авторизации пользователя</translation>
    </message>
    <message>
        <source>Error update a user name or activity</source>
        <translation>Ошибка изменения имени или активности пользователя</translation>
    </message>
    <message>
        <source>Error update a user password</source>
        <translation>Ошибка изменения пароля пользователя</translation>
    </message>
    <message>
        <source>Fen client</source>
        <translation>АРМ</translation>
    </message>
    <message>
        <source>Gate</source>
        <translation>Шлюз</translation>
    </message>
    <message>
        <source>Gate cashin</source>
        <translation>Шлюз терминалов</translation>
    </message>
    <message>
        <source>Gate internet cashin</source>
        <translation>Шлюз интернет-терминалов</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Игнорируется</translation>
    </message>
    <message>
        <source>Internal error</source>
        <translation>Внутренняя ошибка</translation>
    </message>
    <message>
        <source>Invalid request</source>
        <translation>Неверный запрос</translation>
    </message>
    <message>
        <source>Invalid signature</source>
        <translation>Неверная подпись</translation>
    </message>
    <message>
        <source>Java mobile</source>
        <translation>Java mobile</translation>
    </message>
    <message>
        <source>Key file cannot be used</source>
        <translation>Файл ключа не может быть использован</translation>
    </message>
    <message>
        <source>Key not found</source>
        <translation>Ключ не найден</translation>
    </message>
    <message>
        <source>Key not selected</source>
        <translation>Ключ не выбран</translation>
    </message>
    <message>
        <source>Login and password</source>
        <translation>Логин и пароль</translation>
    </message>
    <message>
        <source>Login has a character that a card cannot hold</source>
        <translation>Логин содержит символ, который нельзя записать на смарт-карту</translation>
    </message>
    <message>
        <source>Login not entered or too big</source>
        <translation>Логин не введён или слишком длинный</translation>
    </message>
    <message>
        <source>MD5 with passphrase</source>
        <translation>MD5 с парольной фразой</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>Ошибка сети</translation>
    </message>
    <message>
        <source>Not set</source>
        <translation>Не установлена</translation>
    </message>
    <message>
        <source>Operation canceled by user</source>
        <translation>Операция отменена пользователем</translation>
    </message>
    <message>
        <source>Password has a character that a card cannot hold</source>
        <translation>Пароль содержит символ, который нельзя записать на смарт-карту</translation>
    </message>
    <message>
        <source>Password not entered or too big</source>
        <translation>Пароль не введён или слишком длинный</translation>
    </message>
    <message>
        <source>Pay pad</source>
        <translation>Платёжный планшет</translation>
    </message>
    <message>
        <source>Pay pad android</source>
        <translation>Платёжный планшет Android</translation>
    </message>
    <message>
        <source>PIN empty or less important digits 8.</source>
        <translation>PIN-код пуст или короче 8 цифр.</translation>
    </message>
    <message>
        <source>Please contact support</source>
        <translation>Обратитесь в службу поддержки</translation>
    </message>
    <message>
        <source>Please try later</source>
        <translation>Повторите попытку позже</translation>
    </message>
    <message>
        <source>PointID not entered or too big or not is number</source>
        <translation>Идентификатор точки не введён, слишком длинный или не является числом</translation>
    </message>
    <message>
        <source>POS</source>
        <translation>POS-терминал</translation>
    </message>
    <message>
        <source>POS SA</source>
        <translation>POS-терминал SA</translation>
    </message>
    <message>
        <source>RSA keys with MD5</source>
        <translation>RSA ключи с MD5</translation>
    </message>
    <message>
        <source>RSA keys with SHA-512</source>
        <translation>RSA ключи с SHA-512</translation>
    </message>
    <message>
        <source>Server error</source>
        <translation>Ошибка сервера</translation>
    </message>
    <message>
        <source>Session expired</source>
        <translation>Сеанс истёк</translation>
    </message>
    <message>
        <source>Session invalid</source>
        <translation>Недействительный сеанс</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Установлена</translation>
    </message>
    <message>
        <source>SHA-512 with Passphrase</source>
        <translation>SHA-512 с парольной фразой</translation>
    </message>
    <message>
        <source>Sub point</source>
        <translation>Call - центр</translation>
    </message>
    <message>
        <source>Unknow</source>
        <translation>Неизвестный</translation>
    </message>
    <message>
        <source>Unknow error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>Unset</source>
        <translation>Сброшена</translation>
    </message>
    <message>
        <source>User is blocked</source>
        <translation>Пользователь заблокирован</translation>
    </message>
    <message>
        <source>User is not authorized</source>
        <translation>Пользователь не авторизован</translation>
    </message>
    <message>
        <source>User is not verified</source>
        <translation>Пользователь не подтверждён</translation>
    </message>
    <message>
        <source>Virtual cashin</source>
        <translation>Виртуальный терминал</translation>
    </message>
    <message>
        <source>Virtual client</source>
        <translation>Виртуальный кассир</translation>
    </message>
    <message>
        <source>Web seller</source>
        <translation>Интернет-продавец</translation>
    </message>
    <message>
        <source>You do not have permission to perform this operation</source>
        <translation>У вас нет прав на выполнение этой операции</translation>
    </message>
</context>
<context>
    <name>RegExpValidator</name>
    <message>
        <source>Invalid format</source>
        <translation>Неверный формат</translation>
    </message>
</context>
<context>
    <name>Session</name>
    <message>
        <source>Can&apos;t write key to file</source>
        <translation>Не удалось записать ключ в файл</translation>
    </message>
    <message>
        <source>Error create a new keys</source>
        <translation>Ошибка создания новых ключей</translation>
    </message>
    <message>
        <source>Error create a point</source>
        <translation>Ошибка создания точки</translation>
    </message>
    <message>
        <source>Error create a user</source>
        <translation>Ошибка создания пользователя</translation>
    </message>
    <message>
        <source>Error load a data</source>
        <translation>Ошибка загрузки данных</translation>
    </message>
    <message>
        <source>Error load a point by id</source>
        <translation>Ошибка загрузки точки по идентификатору</translation>
    </message>
    <message>
        <source>Error load a point list</source>
        <translation>Ошибка загрузки списка точек</translation>
    </message>
    <message>
        <source>Error search a locality</source>
        <translation>Ошибка поиска населённого пункта</translation>
    </message>
    <message>
        <source>Error update a point</source>
        <translation>Ошибка изменения точки</translation>
    </message>
    <message>
        <source>Error update a user</source>
        <translation>Ошибка изменения пользователя</translation>
    </message>
    <message>
        <source>Files for this user saved to folder</source>
        <translation>Файлы пользователя помещены в папку</translation>
    </message>
    <message>
        <source>Loading data</source>
        <translation>Загрузка данных</translation>
    </message>
    <message>
        <source>Please wait, loading data</source>
        <translation>Подождите, идёт загрузка данных</translation>
    </message>
    <message>
        <source>Save user info</source>
        <translation>Сохранение данных пользователя</translation>
    </message>
    <message>
        <source>Save the user again with &quot;Generate new keys&quot; so that the server and the files agree.</source>
        <translation>Сохраните пользователя ещё раз с «Сгенерировать новые ключи», чтобы ключ на сервере и в файлах совпал.</translation>
    </message>
    <message>
        <source>Search for the point again: if the user is listed, save it again with &quot;Generate new keys&quot; so that the server and the files agree; if not, create the user again.</source>
        <translation>Найдите точку снова: если пользователь есть в списке, сохраните его ещё раз с «Сгенерировать новые ключи», чтобы ключ на сервере и в файлах совпал; если нет, создайте пользователя заново.</translation>
    </message>
    <message>
        <source>Search for the point by its title before creating it again: it may be there already.</source>
        <translation>Найдите точку по названию, прежде чем создавать её снова: возможно, она уже есть.</translation>
    </message>
    <message>
        <source>Search for the point to see what the server holds before changing it again.</source>
        <translation>Найдите точку, чтобы увидеть, что хранится на сервере, прежде чем изменять её снова.</translation>
    </message>
    <message>
        <source>The new key is kept in the folder %1, in the files %2.</source>
        <translation>Новый ключ сохранён в папке %1, в файлах %2.</translation>
    </message>
    <message>
        <source>The server&apos;s answer was lost: the server may have changed the point.</source>
        <translation>Ответ сервера потерян: сервер мог изменить точку.</translation>
    </message>
    <message>
        <source>The server&apos;s answer was lost: the server may have created the point.</source>
        <translation>Ответ сервера потерян: сервер мог создать точку.</translation>
    </message>
    <message>
        <source>The server&apos;s answer was lost: the server may have created the user with the new key.</source>
        <translation>Ответ сервера потерян: сервер мог создать пользователя с новым ключом.</translation>
    </message>
    <message>
        <source>The server&apos;s answer was lost: the server may hold the user&apos;s new key.</source>
        <translation>Ответ сервера потерян: у сервера может быть новый ключ пользователя.</translation>
    </message>
    <message>
        <source>These files could not be written:</source>
        <translation>Не удалось записать эти файлы:</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Host</source>
        <translation>Хост</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Порт</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Settings not saved</source>
        <translation>Настройки не сохранены</translation>
    </message>
    <message>
        <source>The proxy password cannot be saved: the key file &quot;%1&quot; that protects it cannot be written. The new proxy settings hold until the program ends; the saved ones are kept.</source>
        <translation>Пароль прокси не удаётся сохранить: файл ключа &quot;%1&quot;, который его защищает, недоступен для записи. Новые настройки прокси действуют до завершения программы; сохранённые настройки не изменены.</translation>
    </message>
    <message>
        <source>The settings cannot be written to the file &quot;%1&quot;: its disk may be full, or the file may not be writable. The new settings hold until the program ends; the saved ones are kept.</source>
        <translation>Настройки не удаётся записать в файл &quot;%1&quot;: возможно, диск заполнен или файл недоступен для записи. Новые настройки действуют до завершения программы; сохранённые настройки не изменены.</translation>
    </message>
    <message>
        <source>Use proxy</source>
        <translation>Использовать прокси сервер</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Пользователь</translation>
    </message>
</context>
<context>
    <name>StandardMaketFieldView</name>
    <message>
        <source>TextLabel</source>
        <translation></translation>
    </message>
</context>
<context>
    <name>StandardValidator</name>
    <message>
        <source>Contains russian letters</source>
        <translation>Содержит русские символы</translation>
    </message>
    <message>
        <source>Contains spaces</source>
        <translation>Содержит пробелы</translation>
    </message>
    <message>
        <source>Invalid range: min length %1, max length %2</source>
        <translation>Неверная длина: не меньше %1 и не больше %2</translation>
    </message>
    <message>
        <source>Max length %2</source>
        <translation>Длина не больше %2</translation>
    </message>
    <message>
        <source>Min length %1</source>
        <translation>Длина не меньше %1</translation>
    </message>
    <message>
        <source>Not filled</source>
        <translation>Не заполнено</translation>
    </message>
    <message>
        <source>Not unique</source>
        <translation>Не уникально</translation>
    </message>
</context>
<context>
    <name>UserItemListView</name>
    <message>
        <source>Lock</source>
        <translation>Отключить</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Включить</translation>
    </message>
</context>
<context>
    <name>UserListView</name>
    <message>
        <source>Add user</source>
        <translation>Добавить пользователя</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation></translation>
    </message>
    <message>
        <source>User list</source>
        <translation>Список пользователей</translation>
    </message>
    <message>
        <source>Users not shown: %1</source>
        <translation>Не показано пользователей: %1</translation>
    </message>
</context>
<context>
    <name>UserView</name>
    <message>
        <source>Active</source>
        <translation>Активен</translation>
    </message>
    <message>
        <source>Add user</source>
        <translation>Добавление пользователя</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Создать</translation>
    </message>
    <message>
        <source>Create configuration file for the terminal</source>
        <translation>Создать файл настроек для терминала</translation>
    </message>
    <message>
        <source>Edit user</source>
        <translation>Редактирование пользователя</translation>
    </message>
    <message>
        <source>Fill in all fields to activate</source>
        <translation>Заполните все поля для активации</translation>
    </message>
    <message>
        <source>Generate new keys</source>
        <translation>Сгенерировать новые ключи</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Логин</translation>
    </message>
    <message>
        <source>Make a QR image</source>
        <translation>Создать QR-код</translation>
    </message>
    <message>
        <source>Passphrase</source>
        <translation>Парольная фраза</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Save the data on the smart card</source>
        <translation>Записать данные на смарт-карту</translation>
    </message>
    <message>
        <source>Type of authorization</source>
        <translation>Тип авторизации</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Имя пользователя</translation>
    </message>
</context>
<context>
    <name>VerificationCodeWindow</name>
    <message>
        <source>Confirm the number</source>
        <translation>Подтверждение номера</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>Enter the one-time password sent to phone</source>
        <translation>Введите одноразовый пароль, высланный на телефон</translation>
    </message>
    <message>
        <source>Enter the one-time password sent to phone %1</source>
        <translation>Введите одноразовый пароль
высланный на телефон %1</translation>
    </message>
</context>
<context>
    <name>VerificationTypeFieldAdditionView</name>
    <message>
        <source>New key</source>
        <translation>Новый ключ</translation>
    </message>
    <message>
        <source>Open key</source>
        <translation>Открыть ключ</translation>
    </message>
</context>
<context>
    <name>VerificationTypeFieldValidator</name>
    <message>
        <source>Key not found</source>
        <translation>Ключ не найден</translation>
    </message>
    <message>
        <source>Key not selected</source>
        <translation>Ключ не выбран</translation>
    </message>
</context>
</TS>
